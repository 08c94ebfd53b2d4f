// Numbers read out of header buffers, byte by byte in the stated order. The offset is a
// template argument so that a field that would reach past its buffer fails to compile instead
// of reading beyond it.
#ifndef TENVO_IMAGE_BYTE_ORDER_H_
#define TENVO_IMAGE_BYTE_ORDER_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace tenvo {

template <std::size_t Offset, std::size_t N>
constexpr std::uint16_t LittleEndian16(const std::array<std::uint8_t, N>& bytes) {
  static_assert(Offset + 2 <= N, "field reaches past the buffer");
  return static_cast<std::uint16_t>(bytes[Offset] | (bytes[Offset + 1] << 8));
}

template <std::size_t Offset, std::size_t N>
constexpr std::uint32_t LittleEndian32(const std::array<std::uint8_t, N>& bytes) {
  static_assert(Offset + 4 <= N, "field reaches past the buffer");
  return static_cast<std::uint32_t>(bytes[Offset]) |
         static_cast<std::uint32_t>(bytes[Offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[Offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[Offset + 3]) << 24;
}

template <std::size_t Offset, std::size_t N>
constexpr std::uint16_t BigEndian16(const std::array<std::uint8_t, N>& bytes) {
  static_assert(Offset + 2 <= N, "field reaches past the buffer");
  return static_cast<std::uint16_t>((bytes[Offset] << 8) | bytes[Offset + 1]);
}

template <std::size_t Offset, std::size_t N>
constexpr std::uint32_t BigEndian32(const std::array<std::uint8_t, N>& bytes) {
  static_assert(Offset + 4 <= N, "field reaches past the buffer");
  return static_cast<std::uint32_t>(bytes[Offset]) << 24 |
         static_cast<std::uint32_t>(bytes[Offset + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[Offset + 2]) << 8 |
         static_cast<std::uint32_t>(bytes[Offset + 3]);
}

// The two's-complement reading of a 32-bit field (well defined: conversion is modular).
constexpr std::int32_t AsSigned32(std::uint32_t value) {
  return static_cast<std::int32_t>(value);
}

}  // namespace tenvo

#endif  // TENVO_IMAGE_BYTE_ORDER_H_
