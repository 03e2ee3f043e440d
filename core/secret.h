#pragma once
// The scrambler of stored secrets. A stored value is its own random pass phrase up to and
// including the first "!", followed by the Base64 text of the enciphered bytes with "!" for
// every "=". The key is the SHA-1 digest of the pass phrase, zero-filled to 24 bytes (AES-192);
// the mode is 8-bit cipher feedback from the IV E(FF..FF). Existing settings files and peers
// hold such values, so the format is fixed. Decoded secrets are never logged.
#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <stdexcept>

// A Base64 text whose length is not a multiple of 4: "Base64: Incorrect string format".
class EBase64Error : public std::runtime_error {
 public:
  EBase64Error();
  QString message() const;
};

// A scrambled payload that claims to be gzip but does not inflate.
class ESecretDataError : public std::runtime_error {
 public:
  explicit ESecretDataError(const char* what) : std::runtime_error(what) {}
};

// Texts are windows-1251 on the way in and out.
QString SecEncode(const QString& text);
bool SecDecode(const QString& stored, QString& text);
bool SecDecodeText(const QString& stored, QString& text);
// Raises EWinAPIError when the file cannot be read.
bool SecDecodeFile(const QString& fileName, QBuffer& stream);
QString SecEncrypt(const QString& phrase, const QString& text);
QString SecDecrypt(const QString& phrase, const QString& data);
// The same on bytes.
QByteArray SecEncryptBytes(const QByteArray& phrase, const QByteArray& plain);
QByteArray SecDecryptBytes(const QByteArray& phrase, const QByteArray& data);
bool SecDecodeTextBytes(const QByteArray& stored, QByteArray& plain);

// 150 to 349 characters of a 64-character alphabet of letters, digits, "-" and "_", then "!".
// RandomPhraseWith puts the text before the "!"; the text must not hold a "!".
QString RandomPhrase();
QString RandomPhraseWith(const QString& text);

QByteArray Base64Encode(const QByteArray& bytes);
// Only the length is checked: characters outside the alphabet count as "/".
QByteArray Base64Decode(const QByteArray& text);
