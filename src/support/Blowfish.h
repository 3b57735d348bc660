#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

// The Blowfish block cipher (64-bit blocks, 16 Feistel steps) with three block modes, a pad rule for
// values of any length, an optional random IV carried after the cipher bytes, and hexadecimal and
// Base64 text forms. Failures are raised as RuntimeException with a fixed message.
class Blowfish
{
public:
    Blowfish();

    // The key of the program's stored secrets: the environment variable MERROWIN_BLOWFISH_KEY when it
    // is set and not empty, else the default the program was built with. Every writer and reader of a
    // stored value takes its key from here, so that stored values stay readable.
    static QString ConfiguredKey();

    // Runs the key schedule over the key bytes (used cyclically; an empty key is refused).
    void Key(const QByteArray& key);

    void Encrypt(QByteArray& data);
    void Decrypt(QByteArray& data);
    QString EncryptToBase64(QByteArray& data, qint32 lineLength);
    QByteArray DecryptFromBase64(const QString& text);
    QString EncryptToHex(QByteArray& data, qint32 lineLength);
    QByteArray DecryptFromHex(const QString& text);
    QString BlockToHex(const QByteArray& data, qint32 lineLength) const;

    QString GetIVHex() const;
    void SetIVHex(const QString& value);
    void ResetIV();

    QByteArray IV;      // chaining value of modes 1 and 2
    qint32 Mode = 0;    // 0 ECB, 1 CBC, 2 CFB-64
    quint32 P[18] = {}; // subkeys of the current key
    bool RandomIV = false;
    quint32 S[4][256] = {}; // S-boxes of the current key

private:
    void EncryptLong(quint32& left, quint32& right) const;
    void DecryptLong(quint32& left, quint32& right) const;
    quint32 F(quint32 x) const;
    static quint8 HexToByte(const QString& value);
    void InitRandomIV();
    void UpdateRandomIV();

    void encryptBlock(char* block) const;
    void decryptBlock(char* block) const;
    // Cipher feedback: XORs the block with the encrypted chain block.
    void cfbXor(char* block, const char* chain) const;

    QRandomGenerator Randomizer;
    QByteArray RndIV;
    qint32 RndIVOffset = 0;
};
