/*
 * Encrypts and decrypts byte arrays in place and converts the result to and from Base64 or
 * hexadecimal text. Key must run before either direction, because it derives the P and S tables
 * that both use. Encrypt pads the data, chains its blocks by Mode and, with RandomIV set in modes
 * 1 and 2, appends the IV it used; Decrypt takes that IV off before it works on the blocks. In
 * these modes both leave the last cipher block in IV, so without RandomIV successive calls
 * continue one chain and must be decrypted in the order they were encrypted.
 */
#include "support/Blowfish.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QtEndian>
#include <chrono>
#include <cstring>
#include <new>

#include "platform/Errors.h"
#include "support/BlowfishHelper.h"

// The default key of the stored secrets; a build may give another with -DMERROWIN_BLOWFISH_KEY_DEFAULT="...".
#ifndef MERROWIN_BLOWFISH_KEY_DEFAULT
#define MERROWIN_BLOWFISH_KEY_DEFAULT "Mw7#qR2!vK9@tL4$xN8%pB3^hJ6&dF1*gZ5(sC0)yU2-eA7+iO4=rT9~kW3;"
#endif

namespace {

constexpr char kInsufficientMemory[] = "Insufficient memory to continue!";
constexpr char kUnknownMode[] = "Blowfish set to unknown mode!";
constexpr char kNotMultipleOf8[] = "The input should be a multiple of 8 bytes. The data has been corrupted!";
constexpr char kNotMultipleOf4[] = "The input should be a multiple of 4 characters! The data has been corrupted!";
constexpr char kNotMultipleOf16[] = "The input should be a multiple of 16 characters! The data has been corrupted!";
constexpr char kHexLength[] = "Blowfish HexToByte(value) requires the value to be 2 hexadecimal characters.";
constexpr char kHexCharacter[] = "Blowfish HexToByte(value) received a non-hexadecimal character: ";
constexpr char kIVLength[] = "Blowfish SetIV(value) requires the value to be 16 hexadecimal characters.";
constexpr char kEmptyKey[] = "Blowfish requires a key of at least one byte.";
constexpr char kIVSize[] = "Blowfish requires an IV of 8 bytes.";
constexpr char kNoCarriedIV[] = "The input is too short to hold its IV. The data has been corrupted!";
constexpr char kBadBase64[] = "The input is not valid Base64 text. The data has been corrupted!";

// The bytes start as zero, and a failed allocation surfaces as the same exception type as the
// other errors here.
QByteArray newBlock(qsizetype size)
{
    try {
        return QByteArray(size, '\0');
    } catch (const std::bad_alloc&) {
        throw RuntimeException(QString::fromLatin1(kInsufficientMemory));
    }
}

// Microseconds since the computer started.
double clockMicroseconds()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Lets text that was broken into lines be decoded. Other white space stays and counts in the
// length checks of the callers.
QString removeLineEnds(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

void xorBlock(char* target, const char* with)
{
    for (int i = 0; i < 8; ++i)
        target[i] = char(quint8(target[i]) ^ quint8(with[i]));
}

} // namespace

Blowfish::Blowfish() : Randomizer(QRandomGenerator::securelySeeded())
{
    // Key copies from the shared tables, so they must be filled before a key is set.
    BlowfishHelper::InitializeIfNeeded();
    IV = newBlock(8);
    RndIV = newBlock(8);
    InitRandomIV();
}

QString Blowfish::ConfiguredKey()
{
    const QString fromEnvironment = qEnvironmentVariable("MERROWIN_BLOWFISH_KEY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QString::fromUtf8(MERROWIN_BLOWFISH_KEY_DEFAULT);
}

void Blowfish::Key(const QByteArray& key)
{
    if (key.isEmpty())
        throw RuntimeException(QString::fromLatin1(kEmptyKey));
    UpdateRandomIV();
    // Starts from the original tables rather than the present ones, so the result does not depend
    // on an earlier key.
    std::memcpy(S, BlowfishHelper::ORIG_S, sizeof S);
    qsizetype j = 0;
    for (int i = 0; i < 18; ++i) {
        quint32 word = 0;
        // Joins four key bytes into a word, high byte first, and starts over at the key's end: a
        // key of bytes a, b, c gives the words abca, bcab and so on. The 18 words take 72 bytes,
        // so longer keys have no effect past the 72nd byte.
        for (int k = 0; k < 4; ++k) {
            word = (word << 8) | quint8(key.at(j));
            if (++j >= key.size())
                j = 0;
        }
        P[i] = BlowfishHelper::ORIG_P[i] ^ word;
    }
    // The pair carries over from each encryption to the next, through P and then through S. Each
    // step already uses the entries replaced before it, so the order of these loops is part of the
    // cipher.
    quint32 left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptLong(left, right);
        P[i] = left;
        P[i + 1] = right;
    }
    for (auto& box : S) {
        for (int i = 0; i < 256; i += 2) {
            EncryptLong(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

quint32 Blowfish::F(quint32 x) const
{
    // Each byte of x, from the high one down, indexes its own table: 0x01020304 picks S[0][1],
    // S[1][2], S[2][3] and S[3][4]. The additions wrap at 32 bits, as the cipher requires.
    return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
}

void Blowfish::EncryptLong(quint32& left, quint32& right) const
{
    quint32 l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= P[i];
        r ^= F(l);
        std::swap(l, r);
    }
    // The loop also swaps after its last step; this undoes that swap before the two remaining
    // subkeys are applied.
    std::swap(l, r);
    right = r ^ P[16];
    left = l ^ P[17];
}

void Blowfish::DecryptLong(quint32& left, quint32& right) const
{
    quint32 l = left, r = right;
    // The same steps as in EncryptLong with the subkeys in reverse order. F needs no inverse,
    // because XORing the same value twice cancels it.
    for (int i = 17; i > 1; --i) {
        l ^= P[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    right = r ^ P[1];
    left = l ^ P[0];
}

void Blowfish::encryptBlock(char* block) const
{
    // The halves are read and written high byte first whatever the machine's byte order, so the
    // cipher bytes are the same everywhere.
    quint32 left = qFromBigEndian<quint32>(block);
    quint32 right = qFromBigEndian<quint32>(block + 4);
    EncryptLong(left, right);
    qToBigEndian(left, block);
    qToBigEndian(right, block + 4);
}

void Blowfish::decryptBlock(char* block) const
{
    quint32 left = qFromBigEndian<quint32>(block);
    quint32 right = qFromBigEndian<quint32>(block + 4);
    DecryptLong(left, right);
    qToBigEndian(left, block);
    qToBigEndian(right, block + 4);
}

void Blowfish::cfbXor(char* block, const char* chain) const
{
    // Works on a copy, as encryptBlock overwrites its argument. The XOR undoes itself, so both
    // directions use this method and neither needs decryptBlock in mode 2.
    char feedback[8];
    std::memcpy(feedback, chain, 8);
    encryptBlock(feedback);
    xorBlock(block, feedback);
}

void Blowfish::Encrypt(QByteArray& data)
{
    if (Mode < 0 || Mode > 2)
        throw RuntimeException(QString::fromLatin1(kUnknownMode));
    // IV is a public buffer: one of another size is refused before anything is read from it.
    if (Mode != 0 && !RandomIV && IV.size() != 8)
        throw RuntimeException(QString::fromLatin1(kIVSize));
    if (RandomIV)
        UpdateRandomIV();

    // Each pad byte holds the pad's length: 5 bytes of data get three bytes of value 3. A length
    // that is already a multiple of 8, zero included, gets no pad.
    const qsizetype rest = data.size() % 8;
    if (rest != 0) {
        const int pad = int(8 - rest);
        data.append(QByteArray(pad, char(pad)));
    }

    // Taken only after the padding, since append may move the buffer.
    char* bytes = data.data();
    const qsizetype size = data.size();
    if (Mode == 0) {
        for (qsizetype at = 0; at < size; at += 8)
            encryptBlock(bytes + at);
        return;
    }

    if (RandomIV)
        IV = RndIV;
    char chain[8];
    std::memcpy(chain, IV.constData(), 8);
    for (qsizetype at = 0; at < size; at += 8) {
        char* block = bytes + at;
        // Mode 1 mixes the previous cipher block into the plain block before encrypting it; mode 2
        // encrypts the previous cipher block and mixes that into the plain block.
        if (Mode == 1) {
            xorBlock(block, chain);
            encryptBlock(block);
        } else {
            cfbXor(block, chain);
        }
        // In both modes the block now holds cipher bytes, which the next block chains on.
        std::memcpy(chain, block, 8);
    }
    IV = QByteArray(chain, 8);
    if (RandomIV) {
        // RndIV still holds the value this chain began with, so it must be appended before
        // InitRandomIV replaces it. The output grows by 8 bytes: 5 bytes of data become 16.
        data.append(RndIV);
        InitRandomIV();
    }
}

void Blowfish::Decrypt(QByteArray& data)
{
    if (data.size() % 8 != 0)
        throw RuntimeException(QString::fromLatin1(kNotMultipleOf8));

    if (Mode == 0) {
        char* bytes = data.data();
        for (qsizetype at = 0; at < data.size(); at += 8)
            decryptBlock(bytes + at);
    } else {
        if (RandomIV) {
            if (data.size() < 8)
                throw RuntimeException(QString::fromLatin1(kNoCarriedIV));
            // The carried IV must be read before it is cut off, and cut off before the loop, which
            // would otherwise decrypt it as data.
            IV = data.right(8);
            data.chop(8);
        }
        if (IV.size() != 8)
            throw RuntimeException(QString::fromLatin1(kIVSize));
        char* bytes = data.data();
        char chain[8];
        std::memcpy(chain, IV.constData(), 8);
        for (qsizetype at = 0; at < data.size(); at += 8) {
            char* block = bytes + at;
            char cipher[8];
            // Keeps the cipher bytes, because the block is decrypted in place and the next block
            // needs them as its chain value.
            std::memcpy(cipher, block, 8);
            if (Mode == 1) {
                decryptBlock(block);
                xorBlock(block, chain);
            } else {
                cfbXor(block, chain);
            }
            std::memcpy(chain, cipher, 8);
        }
        IV = QByteArray(chain, 8);
    }

    if (!data.isEmpty()) {
        const quint8 pad = quint8(data.back());
        if (pad >= 1 && pad <= 7)
            data.chop(pad);
    }
}

QString Blowfish::EncryptToBase64(QByteArray& data, qint32 lineLength)
{
    // The caller's buffer holds the cipher bytes afterwards, not the plain data.
    Encrypt(data);
    const QString text = QString::fromLatin1(data.toBase64());
    if (lineLength <= 0 || text.size() <= lineLength)
        return text;
    // Line ends stand only between lines: 100 characters at a length of 76 give lines of 76 and 24
    // with nothing after the second.
    QStringList lines;
    for (qsizetype at = 0; at < text.size(); at += lineLength)
        lines.append(text.mid(at, lineLength));
    return lines.join(QLatin1Char('\n'));
}

QByteArray Blowfish::DecryptFromBase64(const QString& text)
{
    const QString plain = removeLineEnds(text);
    if (plain.size() % 4 != 0)
        throw RuntimeException(QString::fromLatin1(kNotMultipleOf4));
    // Stops at an invalid character instead of skipping it, which would shift the bytes that
    // follow.
    auto decoded = QByteArray::fromBase64Encoding(plain.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw RuntimeException(QString::fromLatin1(kBadBase64));
    QByteArray data = *decoded;
    Decrypt(data);
    return data;
}

QString Blowfish::EncryptToHex(QByteArray& data, qint32 lineLength)
{
    Encrypt(data);
    return BlockToHex(data, lineLength);
}

QByteArray Blowfish::DecryptFromHex(const QString& text)
{
    const QString plain = removeLineEnds(text);
    // Sixteen digits make one 8-byte block, so the size check in Decrypt holds for what passes
    // here.
    if (plain.size() % 16 != 0)
        throw RuntimeException(QString::fromLatin1(kNotMultipleOf16));
    QByteArray data = newBlock(plain.size() / 2);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(HexToByte(plain.mid(2 * i, 2)));
    Decrypt(data);
    return data;
}

QString Blowfish::BlockToHex(const QByteArray& data, qint32 lineLength) const
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    // Reserves room for two digits per byte and the line ends, so the text need not grow while it
    // is built.
    out.reserve(data.size() * 2 + (lineLength > 0 ? data.size() * 2 / lineLength + 1 : 0));
    qsizetype written = 0;
    for (const char byte : data) {
        out.append(QLatin1Char(digits[quint8(byte) >> 4]));
        out.append(QLatin1Char(digits[quint8(byte) & 0x0F]));
        written += 2;
        // A line end follows each full line, the last one included: 8 bytes at a length of 16 give
        // 16 digits and a line end. DecryptFromHex removes them again.
        if (lineLength > 0 && written % lineLength == 0)
            out.append(QLatin1Char('\n'));
    }
    return out;
}

// Reads the high digit first: "3F" gives 3 * 16 + 15 = 63. Lower-case digits are refused, so a
// caller that accepts them must convert first, as SetIVHex does.
quint8 Blowfish::HexToByte(const QString& value)
{
    if (value.size() != 2)
        throw RuntimeException(QString::fromLatin1(kHexLength));
    int result = 0;
    for (const QChar c : value) {
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            throw RuntimeException(QString::fromLatin1(kHexCharacter) + c);
        result = result * 16 + digit;
    }
    return quint8(result);
}

QString Blowfish::GetIVHex() const
{
    // An IV of 8 bytes gives 16 digits, well short of 76, so no line end is added and SetIVHex
    // accepts the text.
    return BlockToHex(IV, 76);
}

void Blowfish::SetIVHex(const QString& value)
{
    if (value.size() != 16)
        throw RuntimeException(QString::fromLatin1(kIVLength));
    const QString upper = value.toUpper();
    // Filled apart from IV, so a bad digit raises its error while the old IV and RandomIV are
    // still untouched.
    QByteArray iv(8, '\0');
    for (int i = 0; i < 8; ++i)
        iv[i] = char(HexToByte(upper.mid(2 * i, 2)));
    IV = iv;
    // With RandomIV left on, the next Encrypt in a chained mode would replace the IV just set.
    RandomIV = false;
}

void Blowfish::ResetIV()
{
    // RandomIV keeps its setting; only the chain value and the prepared random IV are renewed.
    IV = QByteArray(8, '\0');
    InitRandomIV();
}

void Blowfish::InitRandomIV()
{
    char stamp[8];
    qToBigEndian(quint64(clockMicroseconds()), stamp);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::number(qint64(clockMicroseconds())), QCryptographicHash::Md5);

    QByteArray iv = newBlock(8);
    char* bytes = iv.data();
    quint64 fractionBits;
    const double fraction = Randomizer.generateDouble();
    std::memcpy(&fractionBits, &fraction, 8);
    qToBigEndian(fractionBits, bytes);
    // Source and target ranges overlap here and in the next step. Both operands are read in full
    // before the result is written, so the order of the two steps matters but the overlap does
    // not.
    qToBigEndian(qFromBigEndian<quint32>(stamp) ^ qFromBigEndian<quint32>(bytes + 2), bytes + 1);
    qToBigEndian(qFromBigEndian<quint32>(bytes) ^ qFromBigEndian<quint32>(bytes + 4), bytes);
    // Folds the 16 digest bytes onto the 8 IV bytes: byte 0 takes digest bytes 0 and 8, byte 7
    // takes 7 and 15.
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(quint8(bytes[i]) ^ quint8(digest.at(i)) ^ quint8(digest.at(i + 8)));
    RndIV = iv;
    // The upper bound is excluded, so the offset is 0 to 7 and always lies inside RndIV.
    RndIVOffset = qint32(Randomizer.bounded(0, 8));
    UpdateRandomIV();
    UpdateRandomIV();
}

void Blowfish::UpdateRandomIV()
{
    // Replaces the byte at the offset chosen earlier, then draws the offset for the next call.
    // RndIV must already have its 8 bytes.
    RndIV[RndIVOffset] = char(Randomizer.bounded(0, 256));
    RndIVOffset = qint32(Randomizer.bounded(0, 8));
}
