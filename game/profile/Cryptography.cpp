/*
 * Turns a text into enciphered Base64 and back, with a key derived from a password. Encrypt
 * derives the key, runs the cipher and encodes the bytes; Decrypt checks and decodes the Base64
 * strictly, then deciphers with the same key. Both read the salt and vector from one process-wide
 * record, so SetCipherSettings has to succeed before either gives anything but an empty text.
 * Failures of the decoder or the cipher travel as empty optionals inside and come out as empty
 * strings.
 */
#include "game/profile/Cryptography.h"

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace {

struct CipherSettings {
  std::string salt;
  std::string vector;
  bool set = false;
};

// The one record all calls share, created on first use. Setting and clearing replace it whole, so
// salt, vector and flag change together.
CipherSettings& Settings() {
  static CipherSettings settings;
  return settings;
}

using Digest = std::array<uint8_t, SHA_DIGEST_LENGTH>;

// Hashes `a` followed directly by `b` into one 20-byte digest. An empty `a` adds nothing, which is
// how DeriveKey hashes the base alone.
Digest Sha1(std::string_view a, const uint8_t* b, size_t bLength) {
  Digest out{};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned int length = 0;
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) == 1 &&
      EVP_DigestUpdate(ctx.get(), a.data(), a.size()) == 1 && EVP_DigestUpdate(ctx.get(), b, bLength) == 1) {
    EVP_DigestFinal_ex(ctx.get(), out.data(), &length);
  }
  return out;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One pass of AES-256-CBC with PKCS #7 padding; nothing when the cipher or the padding fails.
std::optional<std::vector<uint8_t>> RunCipher(bool encrypt, const uint8_t* in, size_t length,
                                              const DataManager::Cryptography::Key& key, const std::string& iv) {
  // OpenSSL takes and returns these lengths as int; the margin of 32 keeps the padded output size
  // within that type as well as the input length.
  if (length > static_cast<size_t>(INT32_MAX) - 32) return std::nullopt;
  CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  // OpenSSL reads 16 bytes from this pointer without being told a length; the check in
  // SetCipherSettings is what guarantees they are there.
  const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), ivBytes, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // Padding adds 1 to 16 bytes, so this leaves room for both writes. Enciphering 20 bytes gives
  // 32: the update writes one block of 16, the final call the other 4 bytes plus 12 of padding.
  std::vector<uint8_t> out(length + 32);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(length)) != 1) return std::nullopt;
  // Appends after what the update wrote. When deciphering, this call checks and strips the
  // padding, so a wrong password usually shows up here as a failure.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(written + last));
  return out;
}

}  // namespace

bool DataManager::Cryptography::IsPlainAscii(std::string_view text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

std::string DataManager::Cryptography::SetCipherSettings(std::string_view salt, std::string_view vector) {
  // Cleared before the checks, so a refused call leaves no settings at all rather than the earlier
  // ones.
  ClearCipherSettings();
  if (!IsPlainAscii(salt, kSaltLength)) return "the salt must be 16 ASCII characters";
  if (!IsPlainAscii(vector, kVectorLength)) return "the vector must be 16 ASCII characters";
  Settings() = {std::string(salt), std::string(vector), true};
  return {};
}

void DataManager::Cryptography::ClearCipherSettings() { Settings() = {}; }

bool DataManager::Cryptography::HasCipherSettings() { return Settings().set; }

DataManager::Cryptography::Key DataManager::Cryptography::DeriveKey(std::string_view password, std::string_view salt) {
  const Digest base = Sha1(password, reinterpret_cast<const uint8_t*>(salt.data()), salt.size());
  // The first block is the plain iterated hash; each further block hashes its own number first.
  const Digest block0 = Sha1({}, base.data(), base.size());
  const Digest block1 = Sha1("1", base.data(), base.size());
  Key key{};
  std::copy(block0.begin(), block0.end(), key.begin());
  // Takes 32 - 20 = 12 bytes; the other 8 of block 1 go unused.
  std::copy(block1.begin(), block1.begin() + (key.size() - block0.size()), key.begin() + block0.size());
  return key;
}

std::string DataManager::Cryptography::ToBase64(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return {};
  // Each started group of 3 bytes gives 4 characters, and EVP_EncodeBlock also writes a closing
  // zero byte: 4 input bytes need 4 * 2 + 1 = 9. The count it returns leaves that byte out, so the
  // resize drops it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::optional<std::vector<uint8_t>> DataManager::Cryptography::FromBase64(std::string_view text) {
  if (text.empty()) return std::vector<uint8_t>{};
  if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  size_t padding = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (c == '=') {
      if (i + 2 < text.size()) return std::nullopt;  // "=" only in the last two places
      ++padding;
    } else if (!letter || padding > 0) {
      // Also reached by a letter that follows "=", as in "ab=c".
      return std::nullopt;
    }
  }
  std::vector<uint8_t> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0 || static_cast<size_t>(n) < padding) return std::nullopt;
  // EVP_DecodeBlock counts each "=" as a zero byte of output. "QQ==" gives n = 3, and taking off 2
  // for the padding leaves the single byte 'A'.
  out.resize(static_cast<size_t>(n) - padding);
  // Unused low bits of the last letter must be zero: re-encoding gives back the very same text.
  if (ToBase64(out) != text) return std::nullopt;
  // "QQ==" gets here; "QR==" does not, since it decodes to the same byte and re-encodes as "QQ==".
  return out;
}

std::string DataManager::Cryptography::Encrypt(const std::string& value, const std::string& password) {
  const CipherSettings& s = Settings();
  if (!s.set) return {};
  // An empty `value` is enciphered too: padding makes it one block of 16 bytes, which is 24
  // characters of Base64.
  const auto cipher = RunCipher(true, reinterpret_cast<const uint8_t*>(value.data()), value.size(),
                                DeriveKey(password, s.salt), s.vector);
  return cipher ? ToBase64(*cipher) : std::string();
}

std::string DataManager::Cryptography::Decrypt(const std::string& value, const std::string& password) {
  const CipherSettings& s = Settings();
  if (!s.set) return {};
  const auto bytes = FromBase64(value);
  // Even an empty text enciphers to a full block, so a value without bytes cannot have come from
  // Encrypt.
  if (!bytes || bytes->empty()) return {};
  const auto plain = RunCipher(false, bytes->data(), bytes->size(), DeriveKey(password, s.salt), s.vector);
  if (!plain) return {};
  return std::string(plain->begin(), plain->end());
}
