/*
 * Small value types for 2D and 3D vectors, colours and rectangles, with the arithmetic to combine
 * them. Vector2 and Vector3 convert into each other implicitly, so code can mix them freely, and
 * in mixed sums the left operand decides the result's type. Everything here works on its arguments
 * alone, with no shared state.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace tw {

constexpr float kPi = 3.14159265358979323846f;
// Multiply degrees by this to get radians: 90 * kDeg2Rad is about 1.5708.
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Compares components exactly, with no tolerance, so results of rounded arithmetic may differ
  // where they look equal.
  constexpr bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Avoids the square root; compare it with a squared distance, such as 25 for a range of 5.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  /// Unit vector, or (0, 0) when the length is not above 0.00001.
  Vector2 Normalized() const {
    const float m = Magnitude();
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: deliberate, as 2D games mix them
  // Drops z without notice, so a Vector3 that passes through a Vector2 comes back with z = 0.
  constexpr operator Vector2() const { return {x, y}; }     // NOLINT
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vector3&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  // Uses the same length threshold as Vector2, which avoids dividing by a length near zero: (0, 3,
  // 4) has length 5 and gives (0, 0.6, 0.8).
  Vector3 Normalized() const {
    const float m = Magnitude();
    return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// The default is opaque white.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // The left and top-most values x and y are inside, x + w and y + h are not, so a point on the
  // border between two adjoining rectangles belongs to just one. A 10 by 10 rectangle at the
  // origin contains (0, 0) but not (10, 5).
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  // Strict comparisons mean that rectangles which merely share an edge do not overlap.
  constexpr bool Overlaps(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// `t` is not clamped: from 10 to 20, 0.5 gives 15 and 1.5 gives 25. Pass it through Clamp01 first
// where overshoot is unwanted.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Also serves Vector2 arguments, which convert on the way in with z = 0.
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

}  // namespace tw
