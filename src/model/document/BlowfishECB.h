#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <cstdint>

// Blowfish in ECB mode over whole 8-byte blocks, the cipher of the password form. The key is any
// number of bytes (only the first 72 count, as with every Blowfish); the key schedule is OpenSSL's,
// the block loop is ours: one call per run of blocks instead of one per block, and large runs are
// split over several threads (ECB enciphers every block on its own, so the result is the same).
class BlowfishECB
{
public:
    static constexpr qsizetype kBlockSize = 8;

    explicit BlowfishECB(QByteArrayView key);

    // blocks whole blocks from in to out on the calling thread; in and out may be the same.
    void encrypt(const char* in, char* out, qsizetype blocks) const;
    void decrypt(const char* in, char* out, qsizetype blocks) const;

    // The same, split over up to threads threads (0: as many as the machine has, at most 8) when the
    // run is long enough to be worth it.
    void encryptParallel(const char* in, char* out, qsizetype blocks, int threads = 0) const;
    void decryptParallel(const char* in, char* out, qsizetype blocks, int threads = 0) const;

    // How many threads encryptParallel uses for threads == 0.
    static int defaultThreads();

private:
    template <bool Encrypt>
    void run(const char* in, char* out, qsizetype blocks) const;
    template <bool Encrypt>
    void runParallel(const char* in, char* out, qsizetype blocks, int threads) const;

    std::array<quint32, 18> m_p{};
    std::array<quint32, 4 * 256> m_s{};
};
