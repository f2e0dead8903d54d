#pragma once

#include <optional>
#include <span>
#include <vector>

// The kinds of embedded resources, each with its own numbering, as the program's resource
// identifiers were assigned.
enum class ResourceType { Bitmap, Icon };

// A table of resources found by type and id: the program's own, embedded at build time, or a
// test's fixtures. The running program looks everything up in the current module, so code that
// loads "bitmap 128" needs no knowledge of where the bytes came from.
class CResourceModule {
public:
    CResourceModule() = default;
    CResourceModule(const CResourceModule&) = delete;
    CResourceModule& operator=(const CResourceModule&) = delete;

    // Registers bytes that live as long as the program (the embedded table).
    void AddStatic(ResourceType type, int id, std::span<const unsigned char> bytes);
    // Registers bytes the module keeps. A second resource of the same type and id replaces the
    // first.
    void Add(ResourceType type, int id, std::vector<unsigned char> bytes);

    std::optional<std::span<const unsigned char>> Find(ResourceType type, int id) const;

private:
    struct Entry {
        ResourceType type;
        int id;
        bool isOwned;
        std::span<const unsigned char> staticBytes;
        std::vector<unsigned char> owned;
    };
    Entry& EntryFor(ResourceType type, int id);

    std::vector<Entry> entries_;
};

// The program's embedded resources.
const CResourceModule& ProgramResourceModule();
// The module lookups go to: the innermost CScopedResourceModule's, else the program's.
const CResourceModule& CurrentResourceModule();
