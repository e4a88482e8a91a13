#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/profile/DataManager.h"

/// The cipher of the cloud saved game: AES with a 256-bit key in cipher-block chaining with
/// PKCS #7 padding, written as standard Base64 (no line breaks), all through OpenSSL's libcrypto.
///
/// The key is derived from the password and the salt: base = SHA-1(password bytes + salt bytes);
/// block 0 = SHA-1(base); block n (n >= 1) = SHA-1(decimal digits of n + base); the key is block 0
/// followed by the first 12 bytes of block 1. The salt and the initialisation vector are settings
/// of the deployment (never in the source), set once at start; the same values must be used for
/// writing and reading, or every saved game becomes unreadable.
class DataManager::Cryptography {
 public:
  static constexpr size_t kPasswordLength = 10;
  static constexpr size_t kSaltLength = 16;
  static constexpr size_t kVectorLength = 16;
  static constexpr std::string_view _hash = "SHA1";
  static constexpr int _iterations = 2;
  static constexpr int _keySize = 256;

  using Key = std::array<uint8_t, 32>;

  /// Keeps the salt and the vector. Both must be ASCII of their stated lengths; otherwise nothing
  /// is kept and the returned text says what is wrong (empty when they were taken).
  static std::string SetCipherSettings(std::string_view salt, std::string_view vector);
  /// Forgets the salt and the vector (Encrypt and Decrypt then give empty texts).
  static void ClearCipherSettings();
  static bool HasCipherSettings();

  /// The Base64 text of the enciphered ASCII bytes of `value`; empty without cipher settings.
  static std::string Encrypt(const std::string& value, const std::string& password);
  /// The deciphered text of a Base64 text; empty when the text is not canonical Base64, when
  /// the cipher or its padding fails, or without cipher settings.
  static std::string Decrypt(const std::string& value, const std::string& password);

  static Key DeriveKey(std::string_view password, std::string_view salt);
  /// Standard alphabet, "=" padding, no line breaks.
  static std::string ToBase64(const std::vector<uint8_t>& bytes);
  /// Only canonical Base64: length a multiple of 4, the standard alphabet, at most two "=" at
  /// the end, unused bits zero. Anything else gives nothing, so every text has one meaning.
  static std::optional<std::vector<uint8_t>> FromBase64(std::string_view text);

  /// True for printable ASCII (and nothing else) of exactly this length: the form the cipher
  /// settings must have.
  static bool IsPlainAscii(std::string_view text, size_t length);
};
