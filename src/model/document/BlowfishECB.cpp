#include "BlowfishECB.h"

#include "AlternateSignalStack.h"

#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

// Only the key schedule comes from OpenSSL, through its low-level interface (its EVP cipher needs
// the legacy provider); that interface is deprecated but kept.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

namespace {

// Below this many blocks (256 KiB) starting threads costs more than it saves.
constexpr qsizetype kParallelBlocks = 32 * 1024;

inline quint32 loadBigEndian(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

inline void storeBigEndian(quint32 v, char* p)
{
    auto* b = reinterpret_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v >> 24);
    b[1] = static_cast<unsigned char>(v >> 16);
    b[2] = static_cast<unsigned char>(v >> 8);
    b[3] = static_cast<unsigned char>(v);
}

} // namespace

BlowfishECB::BlowfishECB(QByteArrayView key)
{
    BF_KEY schedule;
    // An empty key still has a pointer to read from; the schedule reads no byte of it.
    static const unsigned char none = 0;
    BF_set_key(&schedule, int(key.size()),
               key.isEmpty() ? &none : reinterpret_cast<const unsigned char*>(key.data()));
    std::copy(std::begin(schedule.P), std::end(schedule.P), m_p.begin());
    std::copy(std::begin(schedule.S), std::end(schedule.S), m_s.begin());
}

template <bool Encrypt>
void BlowfishECB::run(const char* in, char* out, qsizetype blocks) const
{
    const quint32* s = m_s.data();
    const auto f = [s](quint32 x) {
        return ((s[x >> 24] + s[0x100 + ((x >> 16) & 0xff)]) ^ s[0x200 + ((x >> 8) & 0xff)]) + s[0x300 + (x & 0xff)];
    };
    // The sixteen rounds with the subkeys in order (enciphering) or reversed (deciphering).
    quint32 p[18];
    for (int i = 0; i < 18; ++i)
        p[i] = Encrypt ? m_p[size_t(i)] : m_p[size_t(17 - i)];
    for (qsizetype block = 0; block < blocks; ++block, in += kBlockSize, out += kBlockSize) {
        quint32 l = loadBigEndian(in);
        quint32 r = loadBigEndian(in + 4);
        l ^= p[0];
        for (int round = 1; round <= 16; round += 2) {
            r ^= f(l) ^ p[round];
            l ^= f(r) ^ p[round + 1];
        }
        r ^= p[17];
        storeBigEndian(r, out);
        storeBigEndian(l, out + 4);
    }
}

template <bool Encrypt>
void BlowfishECB::runParallel(const char* in, char* out, qsizetype blocks, int threads) const
{
    if (threads <= 0)
        threads = defaultThreads();
    const qsizetype parts = std::min<qsizetype>(threads, std::max<qsizetype>(1, blocks / kParallelBlocks));
    if (parts <= 1) {
        run<Encrypt>(in, out, blocks);
        return;
    }
    const qsizetype each = (blocks + parts - 1) / parts;
    std::vector<std::thread> workers;
    workers.reserve(size_t(parts - 1));
    for (qsizetype part = 1; part < parts; ++part) {
        const qsizetype first = part * each;
        const qsizetype count = std::min(each, blocks - first);
        if (count <= 0)
            break;
        workers.push_back(AlternateSignalStack::StartThread([this, in, out, first, count] {
            run<Encrypt>(in + first * kBlockSize, out + first * kBlockSize, count);
        }));
    }
    run<Encrypt>(in, out, std::min(each, blocks));
    for (std::thread& worker : workers)
        worker.join();
}

void BlowfishECB::encrypt(const char* in, char* out, qsizetype blocks) const
{
    run<true>(in, out, blocks);
}

void BlowfishECB::decrypt(const char* in, char* out, qsizetype blocks) const
{
    run<false>(in, out, blocks);
}

void BlowfishECB::encryptParallel(const char* in, char* out, qsizetype blocks, int threads) const
{
    runParallel<true>(in, out, blocks, threads);
}

void BlowfishECB::decryptParallel(const char* in, char* out, qsizetype blocks, int threads) const
{
    runParallel<false>(in, out, blocks, threads);
}

int BlowfishECB::defaultThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}
