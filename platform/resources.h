// Resources compiled into the program from assets/ (see cmake/resources.cmake).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

struct ResourceEntry {
  const char* type;
  uint16_t id;
  const unsigned char* begin;
  const unsigned char* end;
};

extern const ResourceEntry resourceTable[];
extern const std::size_t resourceTableSize;

// The bytes of resource (type, id); empty when there is no such resource.
std::span<const uint8_t> findResource(std::string_view type, uint16_t id);

}  // namespace platform
