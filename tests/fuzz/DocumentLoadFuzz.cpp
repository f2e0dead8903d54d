// Reads arbitrary bytes as a configuration document file. Whatever loads must save again, and the
// saved file must load with the same password: a protected document the program writes always
// passes its own checksum.
#include "app/document/ConfigurationFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Owns a unique scratch folder for the whole run.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dravik-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place; without a folder no input can be written, so the
        // run aborts.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload keeps remove_all from throwing during destruction.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so each input reuses one folder that is removed when the process exits.
    static const ScratchFolder folder;
    const std::string input = folder.File("input.DKI");
    const std::string saved = folder.File("saved.DKI");
    // Truncating ensures no bytes from an earlier, longer input remain.
    WriteBytes(input, data, size);

    CDocumentSettings document;
    plx::CErrorInfo error;
    // Inputs that fail to load are not errors; only loaded documents go on to the round trip.
    if (configuration_file::Read(input.c_str(), document, error) != configuration_file::ReadResult::Loaded) {
        return 0;
    }
    if (configuration_file::Write(saved.c_str(), document, error) != 0) {
        std::abort();
    }
    CDocumentSettings reread;
    // The saved file must load again and keep the same password.
    if (configuration_file::Read(saved.c_str(), reread, error) != configuration_file::ReadResult::Loaded ||
        reread.Common.Password.Compare(document.Common.Password) != 0) {
        std::abort();
    }
    return 0;
}
