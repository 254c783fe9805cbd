// The module description by which desktop settings list screen savers
// ("SCRNSAVE " and the product name) and the module name, carried in ELF note
// sections so that `readelf -n` and `strings` show them.
#include <cstdint>

namespace {

template <unsigned DescSize>
struct ElfNote {
  uint32_t NameSize;
  uint32_t DescSize_;
  uint32_t Type;
  char Name[12];  // "Plumavex" and its NUL, padded to 4 bytes
  char Desc[DescSize];
};

constexpr uint32_t ModuleDescriptionNote = 1;
constexpr uint32_t ModuleNameNote = 2;

[[gnu::section(".note.plumavex.description"), gnu::used, gnu::aligned(4)]]
const ElfNote<20> Description{9, 18, ModuleDescriptionNote, "Plumavex", "SCRNSAVE Plumavex"};

[[gnu::section(".note.plumavex.module"), gnu::used, gnu::aligned(4)]]
const ElfNote<12> ModuleName{9, 9, ModuleNameNote, "Plumavex", "PLUMAVX1"};

}  // namespace

