/*
 * Linear search of the compiled-in table, where the first match wins.
 */
#include "platform/resources.h"

namespace platform {

std::span<const uint8_t> findResource(std::string_view type, uint16_t id) {
  for (std::size_t i = 0; i < resourceTableSize; ++i) {
    const ResourceEntry& e = resourceTable[i];
    // An entry with a null begin is skipped; type compares by text, not address.
    if (e.begin && e.id == id && type == e.type)
      return {e.begin, static_cast<std::size_t>(e.end - e.begin)};
  }
  return {};
}

}  // namespace platform
