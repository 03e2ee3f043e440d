#include "tools/cryptostub/cryptostub.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include "common/codec.h"

namespace cryptostub {

namespace {

constexpr std::uint32_t kSign = 0x1, kVerify = 0x2, kEncrypt = 0x4, kDecrypt = 0x8, kCert = 0x40;
constexpr std::uint32_t kXmlOld = 0x10000, kXmlNew = 0x4000;

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";

std::int32_t readInt(const QByteArray& b, qsizetype at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

void appendInt(QByteArray& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

Reply fail(int code, const QString& text) {
  Reply r;
  r.failed = true;
  r.code = code;
  r.message = win1251::fromUnicode(text);
  return r;
}

Reply answer(const QByteArray& a, const QByteArray& m = {}) {
  Reply r;
  r.answer = a;
  r.message = m;
  return r;
}

QString escape(const QString& s) {
  QString out = s;
  out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
  out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
  out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
  out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
  return out;
}

QString nameEntry(X509_NAME* name, int nid) {
  const int i = X509_NAME_get_index_by_NID(name, nid, -1);
  if (i < 0) return {};
  unsigned char* utf8 = nullptr;
  const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i)));
  if (n < 0) return {};
  const QString s = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
  OPENSSL_free(utf8);
  return s;
}

QDateTime asnTime(const ASN1_TIME* t) {
  struct tm tm {};
  if (ASN1_TIME_to_tm(t, &tm) != 1) return {};
  return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

QString serialOf(X509* cert) {
  BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get_serialNumber(cert), nullptr);
  char* hex = BN_bn2hex(bn);
  const QString s = QString::fromLatin1(hex);
  OPENSSL_free(hex);
  BN_free(bn);
  return s;
}

QByteArray derOf(X509* cert) {
  unsigned char* der = nullptr;
  const int n = i2d_X509(cert, &der);
  if (n <= 0) return {};
  QByteArray out(reinterpret_cast<const char*>(der), n);
  OPENSSL_free(der);
  return out;
}

QByteArray bioBytes(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return QByteArray(data, n);
}

bool makeUser(const QString& dir, const QByteArray& id, const QByteArray& password) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    X509_set_version(cert, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 2L * 365 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    const QByteArray cn = (QStringLiteral("Тестовый пользователь ") + QString::fromLatin1(id)).toUtf8();
    const QByteArray org = QStringLiteral("Тестовая организация").toUtf8();
    const QByteArray city = QStringLiteral("Минск").toUtf8();
    auto add = [&](const char* field, const QByteArray& v) {
      X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(v.constData()), -1, -1, 0);
    };
    add("CN", cn);
    add("O", org);
    add("L", city);
    add("UID", id);
    X509_set_issuer_name(cert, name);
    ok = X509_sign(cert, key, EVP_sha256()) > 0;
  }
  if (ok) {
    BIO* kb = BIO_new(BIO_s_mem());
    BIO* cb = BIO_new(BIO_s_mem());
    ok = PEM_write_bio_PKCS8PrivateKey(kb, key, EVP_aes_256_cbc(), password.constData(), static_cast<int>(password.size()),
                                       nullptr, nullptr) == 1 &&
         PEM_write_bio_X509(cb, cert) == 1;
    if (ok) {
      QSaveFile kf(dir + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".key"));
      QSaveFile cf(dir + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".crt"));
      ok = kf.open(QIODevice::WriteOnly) && kf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           kf.write(bioBytes(kb)) > 0 && kf.commit() && cf.open(QIODevice::WriteOnly) &&
           cf.write(bioBytes(cb)) > 0 && cf.commit();
    }
    BIO_free(kb);
    BIO_free(cb);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

std::shared_ptr<User> loadUser(const QString& dir, const QByteArray& id) {
  QFile kf(dir + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".key"));
  QFile cf(dir + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".crt"));
  if (!kf.open(QIODevice::ReadOnly) || !cf.open(QIODevice::ReadOnly)) return nullptr;
  auto user = std::make_shared<User>();
  user->id = id;
  user->keyPem = kf.readAll();
  const QByteArray pem = cf.readAll();
  BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
  user->cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!user->cert) return nullptr;
  X509_NAME* name = X509_get_subject_name(user->cert);
  user->ownerName = nameEntry(name, NID_commonName);
  user->organization = nameEntry(name, NID_organizationName);
  user->city = nameEntry(name, NID_localityName);
  return user;
}

// Libxml2 helpers over UTF-8 names and values.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool named(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, X(name)) == 0;
}

xmlNode* findDeep(xmlNode* n, const char* name) {
  for (; n; n = n->next) {
    if (named(n, name)) return n;
    if (xmlNode* f = findDeep(n->children, name)) return f;
  }
  return nullptr;
}

xmlNode* findById(xmlNode* n, const QByteArray& id) {
  for (; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      xmlChar* v = xmlGetProp(n, X("Id"));
      const bool match = v && id == reinterpret_cast<const char*>(v);
      xmlFree(v);
      if (match) return n;
      if (xmlNode* f = findById(n->children, id)) return f;
    }
  }
  return nullptr;
}

QByteArray prop(xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, X(name));
  QByteArray out = v ? QByteArray(reinterpret_cast<const char*>(v)) : QByteArray();
  xmlFree(v);
  return out;
}

QByteArray content(xmlNode* n) {
  if (!n) return {};
  xmlChar* v = xmlNodeGetContent(n);
  QByteArray out = v ? QByteArray(reinterpret_cast<const char*>(v)) : QByteArray();
  xmlFree(v);
  return out.trimmed();
}

xmlDoc* parse(const QByteArray& data) {
  return xmlReadMemory(data.constData(), static_cast<int>(data.size()), nullptr, nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

struct DocHolder {
  xmlDoc* doc;
  ~DocHolder() { xmlFreeDoc(doc); }
};

int visibleInBox(void* box, xmlNodePtr node, xmlNodePtr parent) {
  xmlNode* n = node->type == XML_NAMESPACE_DECL ? parent : node;
  for (; n; n = n->parent)
    if (n == box) return 1;
  return 0;
}

// The canonical form of one element and everything inside it: what an XML signature covers.
QByteArray canonical(xmlDoc* doc, xmlNode* box) {
  xmlOutputBuffer* out = xmlAllocOutputBuffer(nullptr);
  if (xmlC14NExecute(doc, visibleInBox, box, XML_C14N_1_0, nullptr, 0, out) < 0) {
    xmlOutputBufferClose(out);
    return {};
  }
  QByteArray bytes(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)), static_cast<qsizetype>(xmlOutputBufferGetSize(out)));
  xmlOutputBufferClose(out);
  return bytes;
}

QByteArray digestSign(EVP_PKEY* key, const QByteArray& data) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  size_t len = 0;
  QByteArray sig;
  if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
      EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(data.constData()), data.size()) == 1) {
    sig.resize(static_cast<qsizetype>(len));
    if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(data.constData()), data.size()) == 1)
      sig.resize(static_cast<qsizetype>(len));
    else
      sig.clear();
  }
  EVP_MD_CTX_free(ctx);
  return sig;
}

bool digestVerify(EVP_PKEY* key, const QByteArray& data, const QByteArray& sig) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                  EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.constData()), sig.size(),
                                   reinterpret_cast<const unsigned char*>(data.constData()), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

QString dmy(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); }
QString iso(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

// One entry of a verification report.
QString signerEntry(int returnCode, const QString& message, const User* user, X509* cert) {
  QString e = QStringLiteral("<Signer ReturnCode=\"%1\"><Message>%2</Message>").arg(returnCode).arg(escape(message));
  if (user) {
    e += QStringLiteral("<PublicKeyId>%1</PublicKeyId><SerialNumber>%2</SerialNumber><Nick>%1</Nick><Name>%3</Name>"
                        "<Organization>%4</Organization><City>%5</City>")
             .arg(escape(QString::fromLatin1(user->id)), serialOf(cert), escape(user->ownerName), escape(user->organization),
                  escape(user->city));
  }
  return e + QStringLiteral("</Signer>\r\n");
}

QByteArray report(const QString& entries) {
  return QByteArray(kDecl) + win1251::fromUnicode(QStringLiteral("<SignatureVerifyingReport>\r\n") + entries +
                                                  QStringLiteral("</SignatureVerifyingReport>"));
}

// A report whose one entry holds elements nested to the given depth, as a damaged or hostile
// service might send.
QByteArray deepReport(int depth) {
  return QByteArray(kDecl) + "<SignatureVerifyingReport>\r\n<Signer ReturnCode=\"0\"><Message>" +
         QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "</Message></Signer>\r\n</SignatureVerifyingReport>";
}

}  // namespace

User::~User() {
  X509_free(cert);
  EVP_PKEY_free(key);
  OPENSSL_cleanse(openedWith.data(), static_cast<size_t>(openedWith.size()));
}

bool Service::Init(const Options& options) {
  QDir().mkpath(options.keysDir);
  for (const auto& [id, password] : options.users) {
    if (!QFile::exists(options.keysDir + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".crt")) &&
        !makeUser(options.keysDir, id, password)) {
      std::fprintf(stderr, "cryptostub: cannot create the keys of %s\n", id.constData());
      return false;
    }
  }
  // Every certificate of the folder is a recipient the service can encrypt for.
  const QStringList certs = QDir(options.keysDir).entryList({QStringLiteral("*.crt")}, QDir::Files);
  for (const QString& file : certs) {
    const QByteArray id = file.chopped(4).toLatin1();
    if (auto user = loadUser(options.keysDir, id)) users_.insert(id, user);
  }
  current_ = options.users.isEmpty() ? QByteArray() : options.users.first().first;
  deepReport_ = options.deepReport;
  if (!users_.contains(current_)) {
    std::fprintf(stderr, "cryptostub: no keys for the current user\n");
    return false;
  }
  return true;
}

User* Service::byCert(X509* cert) {
  const QByteArray der = derOf(cert);
  for (const auto& u : std::as_const(users_))
    if (derOf(u->cert) == der) return u.get();
  return nullptr;
}

QByteArray FrameReply(std::uint8_t lead, const Reply& reply) {
  QByteArray out;
  if (reply.failed && lead == 0x01) {
    // The older generation reports a failure in its message block: a code, then the text.
    QByteArray message;
    appendInt(message, reply.code - 256);
    message += reply.message;
    return FrameReply(lead, answer({}, message));
  }
  if (reply.failed) {
    out.append(char(0x40));
    appendInt(out, static_cast<std::int32_t>(5 + reply.message.size()));
    out.append('\0');
    appendInt(out, reply.code);
    out += reply.message;
    return out;
  }
  out.append(static_cast<char>(lead));
  appendInt(out, static_cast<std::int32_t>(9 + reply.answer.size() + reply.message.size()));
  out.append('\0');
  appendInt(out, static_cast<std::int32_t>(reply.answer.size()));
  out += reply.answer;
  appendInt(out, static_cast<std::int32_t>(reply.message.size()));
  out += reply.message;
  return out;
}

QByteArray Service::Handle(const QByteArray& req) {
  const std::uint8_t lead = req.isEmpty() ? 0x41 : static_cast<std::uint8_t>(req[0]);
  const std::uint8_t replyLead = lead == 0x01 ? 0x01 : 0x41;
  const auto bad = [&] { return FrameReply(replyLead, fail(code::BadRequest, QStringLiteral("Ошибка формата запроса"))); };
  if (req.size() < 10 || (lead != 0x01 && lead != 0x41)) return bad();
  if (readInt(req, 1) != req.size() - 5) return bad();
  const auto flags = static_cast<std::uint32_t>(readInt(req, 6));
  qsizetype at = 10;
  QByteArray password;
  QList<QByteArray> recipients;
  if (flags & (kSign | kDecrypt)) {
    if (req.size() < at + 5) return bad();
    at += 4;  // reserved
    const int p = static_cast<unsigned char>(req[at++]);
    if (req.size() < at + p) return bad();
    password = req.mid(at, p);
    at += p;
  } else if (flags & kEncrypt) {
    if (req.size() < at + 1) return bad();
    const int k = static_cast<unsigned char>(req[at++]);
    for (int i = 0; i < k; ++i) {
      if (req.size() < at + 1) return bad();
      const int len = static_cast<unsigned char>(req[at++]);
      if (req.size() < at + len) return bad();
      recipients << req.mid(at, len);
      at += len;
    }
  }
  if (req.size() < at + 4) return bad();
  const std::int32_t n = readInt(req, at);
  at += 4;
  if (n < 0 || req.size() != at + n) return bad();
  const Reply reply = run(lead, flags, password, recipients, req.mid(at, n));
  OPENSSL_cleanse(password.data(), static_cast<size_t>(password.size()));
  return FrameReply(replyLead, reply);
}

Reply Service::run(std::uint8_t lead, std::uint32_t flags, const QByteArray& password, const QList<QByteArray>& recipients,
                   const QByteArray& data) {
  const bool xmlForm = flags & (lead == 0x01 ? kXmlOld : kXmlNew);
  if (flags & kCert) return certificate(data);
  if (flags & kSign) {
    Reply r = checkPassword(password);
    if (r.failed) return r;
    return xmlForm ? signXml(data) : signPlain(data);
  }
  if (flags & kDecrypt) {
    Reply r = checkPassword(password);
    if (r.failed) return r;
    return decrypt(data);
  }
  if (flags & kVerify) return deepReport_ > 0 ? answer(data, deepReport(deepReport_)) : verify(data, xmlForm);
  if (flags & kEncrypt) return encrypt(recipients, data);
  return fail(code::BadRequest, QStringLiteral("Неизвестная операция"));
}

Reply Service::checkPassword(const QByteArray& password) {
  User* u = Current();
  if (u->key) {
    if (password.size() == u->openedWith.size() &&
        CRYPTO_memcmp(password.constData(), u->openedWith.constData(), static_cast<size_t>(password.size())) == 0)
      return {};
    return fail(code::WrongPassword, QStringLiteral("Неверный пароль личного ключа"));
  }
  if (!password.isEmpty()) {
    BIO* bio = BIO_new_mem_buf(u->keyPem.constData(), static_cast<int>(u->keyPem.size()));
    QByteArray pw = password;
    u->key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, pw.data());
    BIO_free(bio);
    if (u->key) {
      u->openedWith = password;
      return {};
    }
  }
  return fail(code::WrongPassword, QStringLiteral("Неверный пароль личного ключа"));
}

Reply Service::certificate(const QByteArray& keyId) {
  const auto user = users_.value(keyId.trimmed());
  if (!user) return answer({}, win1251::fromUnicode(QStringLiteral("Сертификат не найден")));
  // The owner's texts come in UTF-8 inside the windows-1251 document, as the readers expect.
  const auto utf8 = [](const QString& s) { return escape(s).toUtf8(); };
  QByteArray xml(kDecl);
  xml += "<CertificateInfo>\r\n";
  xml += "<SerialNumber>" + serialOf(user->cert).toLatin1() + "</SerialNumber>\r\n";
  xml += "<PublicKeyOId>" + user->id + "</PublicKeyOId>\r\n";
  xml += "<PrivateKeyType>RSA</PrivateKeyType>\r\n";
  xml += "<CertificateValidityStartTime>" + iso(asnTime(X509_get0_notBefore(user->cert))).toLatin1() +
         "</CertificateValidityStartTime>\r\n";
  xml += "<CertificateValidityEndTime>" + iso(asnTime(X509_get0_notAfter(user->cert))).toLatin1() +
         "</CertificateValidityEndTime>\r\n";
  xml += "<OwnersNick>" + utf8(QString::fromLatin1(user->id)) + "</OwnersNick>\r\n";
  xml += "<OwnersName>" + utf8(user->ownerName) + "</OwnersName>\r\n";
  xml += "<OwnerCity>" + utf8(user->city) + "</OwnerCity>\r\n";
  xml += "<OwnersOrganization>" + utf8(user->organization) + "</OwnersOrganization>\r\n";
  xml += "</CertificateInfo>";
  return answer(xml);
}

Reply Service::signPlain(const QByteArray& data) {
  User* u = Current();
  BIO* in = BIO_new_mem_buf(data.constData(), static_cast<int>(data.size()));
  CMS_ContentInfo* cms = CMS_sign(u->cert, u->key, nullptr, in, CMS_BINARY);
  BIO_free(in);
  if (!cms) return fail(code::BadData, QStringLiteral("Ошибка формирования подписи"));
  BIO* out = BIO_new(BIO_s_mem());
  i2d_CMS_bio(out, cms);
  const QByteArray der = bioBytes(out);
  BIO_free(out);
  CMS_ContentInfo_free(cms);
  return answer(QByteArray(kDecl) + "<SignedData><CMS>" + der.toBase64() + "</CMS></SignedData>");
}

Reply Service::signXml(const QByteArray& data) {
  User* u = Current();
  DocHolder d{parse(data)};
  xmlNode* root = d.doc ? xmlDocGetRootElement(d.doc) : nullptr;
  xmlNode* edoc = nullptr;
  if (named(root, "TEDoc")) edoc = root;
  else if (root)
    for (xmlNode* c = root->children; c && !edoc; c = c->next)
      if (named(c, "TEDoc")) edoc = c;
  if (!edoc) return fail(code::BadData, QStringLiteral("Документ не является электронным документом"));
  QByteArray boxId;
  for (xmlNode* c = edoc->children; c; c = c->next)
    if (named(c, "NextReference")) boxId = prop(c, "URI");
  if (!boxId.startsWith('#')) return fail(code::BadData, QStringLiteral("Не указан подписываемый элемент"));
  boxId = boxId.mid(1);
  xmlNode* box = findById(root, boxId);
  if (!box) return fail(code::BadData, QStringLiteral("Не найден элемент с Id=") + QString::fromUtf8(boxId));
  const QByteArray covered = canonical(d.doc, box);
  const QByteArray sig = digestSign(u->key, covered);
  if (sig.isEmpty()) return fail(code::BadData, QStringLiteral("Ошибка формирования подписи"));
  unsigned char md[32];
  EVP_Digest(covered.constData(), static_cast<size_t>(covered.size()), md, nullptr, EVP_sha256(), nullptr);

  xmlNode* signatures = nullptr;
  for (xmlNode* c = edoc->children; c; c = c->next)
    if (named(c, "Signatures")) signatures = c;
  if (!signatures) signatures = xmlNewChild(edoc, nullptr, X("Signatures"), nullptr);
  xmlNode* s = xmlNewChild(signatures, nullptr, X("Signature"), nullptr);
  const auto text = [](xmlNode* parent, const char* name, const QString& value) {
    return xmlNewTextChild(parent, nullptr, X(name), X(value.toUtf8().constData()));
  };
  xmlNode* info = xmlNewChild(s, nullptr, X("SignedInfo"), nullptr);
  xmlNode* ref = xmlNewChild(info, nullptr, X("Reference"), nullptr);
  xmlSetProp(ref, X("URI"), X(("#" + boxId).constData()));
  text(ref, "DigestValue", QString::fromLatin1(QByteArray(reinterpret_cast<char*>(md), 32).toBase64()));
  text(s, "SignatureValue", QString::fromLatin1(sig.toBase64()));
  xmlNode* keyInfo = xmlNewChild(s, nullptr, X("KeyInfo"), nullptr);
  text(keyInfo, "KeyName", QString::fromLatin1(u->id));
  text(keyInfo, "X509Certificate", QString::fromLatin1(derOf(u->cert).toBase64()));
  // The certificate information under the names of the library's certificate class.
  xmlNode* ci = xmlNewChild(keyInfo, nullptr, X("CertificateInfo"), nullptr);
  text(ci, "SerialNumber", serialOf(u->cert));
  text(ci, "PublicKeyId", QString::fromLatin1(u->id));
  text(ci, "PrivateKeyType", QStringLiteral("RSA"));
  text(ci, "StartTime", dmy(asnTime(X509_get0_notBefore(u->cert))));
  text(ci, "FinishTime", dmy(asnTime(X509_get0_notAfter(u->cert))));
  text(ci, "OwnerId", QString::fromLatin1(u->id));
  text(ci, "OwnerName", u->ownerName);
  text(ci, "OwnerPosition", u->city);
  text(ci, "OrgUNP", QString());
  text(ci, "OrgName", u->organization);
  text(ci, "Organization", u->organization);
  xmlNode* when = xmlNewChild(s, nullptr, X("SigningTime"), nullptr);
  xmlSetProp(when, X("Local"), X(iso(QDateTime::currentDateTime()).toLatin1().constData()));

  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(d.doc, &mem, &size, "windows-1251");
  const QByteArray signedDoc(reinterpret_cast<const char*>(mem), size);
  xmlFree(mem);
  return answer(signedDoc);
}

Reply Service::verify(const QByteArray& data, bool xmlForm) {
  DocHolder d{parse(data)};
  xmlNode* root = d.doc ? xmlDocGetRootElement(d.doc) : nullptr;
  if (!root) return fail(code::BadData, QStringLiteral("Ошибка формата данных"));

  if (named(root, "SignedData")) {
    const QByteArray der = QByteArray::fromBase64(content(findDeep(root->children, "CMS")));
    BIO* in = BIO_new_mem_buf(der.constData(), static_cast<int>(der.size()));
    CMS_ContentInfo* cms = d2i_CMS_bio(in, nullptr);
    BIO_free(in);
    if (!cms) return fail(code::BadData, QStringLiteral("Ошибка формата данных"));
    BIO* out = BIO_new(BIO_s_mem());
    const bool ok = CMS_verify(cms, nullptr, nullptr, nullptr, out, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
    STACK_OF(X509)* signers = ok ? CMS_get0_signers(cms) : nullptr;
    X509* cert = signers && sk_X509_num(signers) > 0 ? sk_X509_value(signers, 0) : nullptr;
    User* user = cert ? byCert(cert) : nullptr;
    const QByteArray plain = bioBytes(out);
    const QString entry = signerEntry(0, QStringLiteral("Подпись верна"), user, cert);
    sk_X509_free(signers);
    BIO_free(out);
    CMS_ContentInfo_free(cms);
    if (!ok) return fail(code::BadSignature, QStringLiteral("Подпись неверна"));
    if (!user) return fail(code::BadSignature, QStringLiteral("Сертификат подписи не найден в хранилище"));
    return answer(xmlForm ? plain : plain.toBase64(), report(entry));
  }

  xmlNode* signatures = findDeep(root, "Signatures");
  QString entries;
  int count = 0;
  for (xmlNode* s = signatures ? signatures->children : nullptr; s; s = s->next) {
    if (s->type != XML_ELEMENT_NODE) continue;
    ++count;
    QByteArray uri = prop(findDeep(s->children, "Reference"), "URI");
    xmlNode* box = uri.startsWith('#') ? findById(root, uri.mid(1)) : nullptr;
    const QByteArray der = QByteArray::fromBase64(content(findDeep(s->children, "X509Certificate")));
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* cert = d2i_X509(nullptr, &p, der.size());
    User* user = cert ? byCert(cert) : nullptr;
    if (!box) entries += signerEntry(code::BadData, QStringLiteral("Не найден подписанный элемент"), user, cert);
    else if (!user) entries += signerEntry(code::BadSignature, QStringLiteral("Сертификат подписи не найден в хранилище"), nullptr, cert);
    else if (!digestVerify(X509_get0_pubkey(cert), canonical(d.doc, box),
                           QByteArray::fromBase64(content(findDeep(s->children, "SignatureValue")))))
      entries += signerEntry(code::BadSignature, QStringLiteral("Подпись неверна"), user, cert);
    else
      entries += signerEntry(0, QStringLiteral("Подпись верна"), user, cert);
    X509_free(cert);
  }
  if (!count) return fail(code::NoSignatures, QStringLiteral("Документ не содержит подписей"));
  return answer(data, report(entries));
}

Reply Service::encrypt(const QList<QByteArray>& recipients, const QByteArray& data) {
  QList<User*> to;
  for (const QByteArray& id : recipients) {
    User* u = users_.value(id.trimmed()).get();
    if (!u) return answer({}, win1251::fromUnicode(QStringLiteral("Сертификат не найден: ") + QString::fromLatin1(id)));
    to << u;
  }
  if (to.isEmpty()) to << Current();
  STACK_OF(X509)* certs = sk_X509_new_null();
  for (User* u : to) sk_X509_push(certs, u->cert);
  BIO* in = BIO_new_mem_buf(data.constData(), static_cast<int>(data.size()));
  CMS_ContentInfo* cms = CMS_encrypt(certs, in, EVP_aes_256_cbc(), CMS_BINARY);
  BIO_free(in);
  sk_X509_free(certs);
  if (!cms) return fail(code::BadData, QStringLiteral("Ошибка шифрования"));
  BIO* out = BIO_new(BIO_s_mem());
  i2d_CMS_bio(out, cms);
  const QByteArray der = bioBytes(out);
  BIO_free(out);
  CMS_ContentInfo_free(cms);
  QByteArray xml(kDecl);
  xml += "<EncryptedDocument>\r\n";
  for (User* u : to) xml += "<Recipient><KeyOId Value=\"" + escape(QString::fromLatin1(u->id)).toUtf8() + "\"/></Recipient>\r\n";
  xml += "<EncryptedData>" + der.toBase64() + "</EncryptedData>\r\n</EncryptedDocument>";
  return answer(xml);
}

Reply Service::decrypt(const QByteArray& data) {
  User* u = Current();
  DocHolder d{parse(data)};
  xmlNode* root = d.doc ? xmlDocGetRootElement(d.doc) : nullptr;
  if (!named(root, "EncryptedDocument")) return fail(code::BadData, QStringLiteral("Документ не зашифрован"));
  const QByteArray der = QByteArray::fromBase64(content(findDeep(root->children, "EncryptedData")));
  BIO* in = BIO_new_mem_buf(der.constData(), static_cast<int>(der.size()));
  CMS_ContentInfo* cms = d2i_CMS_bio(in, nullptr);
  BIO_free(in);
  if (!cms) return fail(code::BadData, QStringLiteral("Ошибка формата данных"));
  BIO* out = BIO_new(BIO_s_mem());
  const bool ok = CMS_decrypt(cms, u->key, u->cert, nullptr, out, CMS_BINARY) == 1;
  const QByteArray plain = bioBytes(out);
  BIO_free(out);
  CMS_ContentInfo_free(cms);
  if (!ok) return fail(code::NotForThisKey, QStringLiteral("Документ зашифрован не для этого ключа"));
  return answer(plain);
}

}  // namespace cryptostub
