// libFuzzer target: loading arbitrary bytes as an XML file must never crash, must report a
// document exactly when it succeeds, must describe a recorded parser error in the details
// format, and walking whatever tree it gave must stay in bounds.
#include "foundation/xml/XmlDOMDocument.h"
#include "foundation/xml/XmlText.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kMaxDepth = 64;

// One file per process, rewritten for every input, and removed with its folder at exit.
class InputFile {
public:
    InputFile() {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
                              "/xml-load-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder_ = pattern;
        path_ = folder_ + "/input.xml";
    }
    ~InputFile() {
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

const std::string& InputPath() {
    static const InputFile file;
    return file.Path();
}

void Walk(MRBXmlLib::XmlDOMNode& node, int depth) {
    plx::CAStr text;
    node.GetName(text);
    node.GetAttribute("name", nullptr, text);
    node.GetAttributeLong("code", 0);
    node.GetContent("", text);
    MRBXmlLib::ReadXmlElementText(node, text);
    if (!node.GetXml(text)) {
        std::abort();
    }
    MRBXmlLib::XmlDOMNode child;
    for (bool more = depth < kMaxDepth && node.FirstChildElement(child); more;
         more = child.NextSiblingElement(child)) {
        Walk(child, depth + 1);
    }
}

bool HasDetailsFormat(const plx::CErrorInfo& record) {
    const std::string details = record.GetDetails().c_str();
    return details.rfind("Filename: " + InputPath() + " Line: ", 0) == 0 && details.size() >= 5 &&
           details.compare(details.size() - 5, 5, "\nEND\n") == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::ofstream(InputPath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    MRBXmlLib::XmlDOMDocument document;
    plx::CErrorInfo record;
    const int32_t result = document.Load(InputPath().c_str(), &record);
    if ((result == 0) != document.IsValid()) {
        std::abort();
    }
    if (result != 0 && record.GetCode() == result && !HasDetailsFormat(record)) {
        std::abort();
    }
    MRBXmlLib::XmlDOMNode root;
    if (document.GetRootElement(root)) {
        Walk(root, 0);
    }
    return 0;
}
