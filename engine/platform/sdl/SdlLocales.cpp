#include "engine/platform/sdl/SdlLocales.h"

#include <SDL.h>

namespace tw {

std::vector<std::string> SdlPreferredLocales() {
  std::vector<std::string> out;
  SDL_Locale* list = SDL_GetPreferredLocales();
  if (list == nullptr) return out;
  // The list ends with an entry whose language is null.
  for (const SDL_Locale* l = list; l->language != nullptr; ++l) {
    std::string name = l->language;
    if (l->country != nullptr) name += std::string("_") + l->country;
    out.push_back(std::move(name));
  }
  SDL_free(list);
  return out;
}

}  // namespace tw
