#pragma once

#include "FolderItem.h"

#include <QByteArrayView>

#include <functional>

// Writes the password form of a database: "QOZ", then the database's bytes enciphered with
// Blowfish-ECB under the key, with 1 to 8 zero bytes of padding. Several threads each read,
// encipher and write stretches of their own (ECB enciphers every block alone), and the system is
// asked to start writing each stretch to disk at once, so that the flush before a rename has little
// left to wait for.
class PasswordFormWriter
{
public:
    // Fills buffer with length bytes of the database from offset; 0 or an errno value. Called from
    // several threads at once.
    using Reader = std::function<int(char* buffer, qint64 offset, qint64 length)>;

    // Writes the form of size bytes read through read into target, an existing file (emptied
    // first). 0 or an error number of the file helpers; *readFailed tells a failure to read from
    // one to write.
    static qint64 Write(const FolderItem& target, qint64 size, const Reader& read, QByteArrayView key,
                        bool* readFailed);
};
