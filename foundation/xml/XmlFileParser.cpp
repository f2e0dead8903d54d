/*
 * Runs libxml2's parser over a file descriptor through a read callback that also counts each start
 * tag's attributes. It also swaps the SAX handlers for entity and attribute-list declarations for
 * ones that stop the parse. Both guards write the reason into one ParseRefusal: the callback
 * through its GuardedInput, and the handlers through the parser's _private pointer. Only a
 * well-formed parse that nothing refused returns a document.
 */
#include "foundation/xml/XmlFileParser.h"

#include "foundation/xml/StartTagAttributeCounter.h"
#include "platform/files/InputUntilHostEnds.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlstring.h>

#include <cerrno>
#include <memory>

namespace MRBXmlLib {

namespace {

// NOBLANKS drops the whitespace-only text between elements (the indentation of a saved file)
// for this parse only, where xmlKeepBlanksDefault would change the thread's defaults.
constexpr int kParseOptions = XML_PARSE_NOBLANKS | XML_PARSE_NONET;
constexpr int kMaxAttributesPerElement = 1000;

struct ParserDeleter {
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};
using ParserPtr = std::unique_ptr<xmlParserCtxt, ParserDeleter>;

// The file as the parser reads it, its start tags counted on the way.
struct GuardedInput {
    int fd;
    // These are references to ParseDocumentFile's out parameters, so the callback reports straight
    // to its caller.
    ParseRefusal& refusal;
    int& readError;
    StartTagAttributeCounter counter{kMaxAttributesPerElement};
};

int ReadGuarded(void* context, char* buffer, int length) {
    auto* input = static_cast<GuardedInput*>(context);
    // A negative count is a failed read: its errno goes to the caller and -1 stops libxml2.
    const ssize_t count = platform::ReadUntilHostEnds(input->fd, buffer, static_cast<std::size_t>(length));
    if (count < 0) {
        input->readError = errno;
        return -1;
    }
    if (!input->counter.Scan(buffer, static_cast<std::size_t>(count))) {
        // A failed read ends the parse at once.
        input->refusal = ParseRefusal{kTooManyAttributesRefused, input->counter.Line(), 0};
        return -1;
    }
    return static_cast<int>(count);
}

void Refuse(void* context, const char* reason) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* refusal = static_cast<ParseRefusal*>(parser->_private);
    // Only the first refusal is kept; a later declaration leaves reason, line and column
    // unchanged.
    if (refusal->reason != nullptr) {
        return;
    }
    *refusal = ParseRefusal{reason, xmlSAX2GetLineNumber(parser), xmlSAX2GetColumnNumber(parser)};
    xmlStopParser(parser);
}

void RefuseEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    Refuse(context, kEntityDeclarationRefused);
}

void RefuseUnparsedEntity(void* context, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
    Refuse(context, kEntityDeclarationRefused);
}

void RefuseAttributeList(void* context, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                         xmlEnumerationPtr values) {
    // The handler receives ownership of the enumeration, so it is freed here before refusing.
    xmlFreeEnumeration(values);
    Refuse(context, kAttributeListDeclarationRefused);
}

} // namespace

xmlDocPtr ParseDocumentFile(int fd, const char* name, ParseRefusal& refusal, int& readError) {
    refusal = ParseRefusal{};
    readError = 0;
    GuardedInput input{fd, refusal, readError};
    const ParserPtr parser(
        xmlCreateIOParserCtxt(nullptr, nullptr, ReadGuarded, nullptr, &input, XML_CHAR_ENCODING_NONE));
    if (!parser) {
        return nullptr;
    }
    xmlCtxtUseOptions(parser.get(), kParseOptions);
    // The parser's messages name the file.
    parser->input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(name)));
    parser->_private = &refusal;
    parser->sax->entityDecl = RefuseEntity;
    parser->sax->unparsedEntityDecl = RefuseUnparsedEntity;
    parser->sax->attributeDecl = RefuseAttributeList;
    xmlParseDocument(parser.get());
    xmlDocPtr doc = parser->myDoc;
    parser->myDoc = nullptr;
    // wellFormed is 0 after a syntax error or xmlStopParser, so either way the partial tree is
    // freed.
    if (refusal.reason != nullptr || parser->wellFormed == 0) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

} // namespace MRBXmlLib
