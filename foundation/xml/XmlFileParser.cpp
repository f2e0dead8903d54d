#include "foundation/xml/XmlFileParser.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <memory>

namespace MRBXmlLib {

namespace {

// NOBLANKS drops the whitespace-only text between elements (the indentation of a saved file)
// for this parse only, where xmlKeepBlanksDefault would change the thread's defaults.
constexpr int kParseOptions = XML_PARSE_NOBLANKS | XML_PARSE_NONET;

struct ParserDeleter {
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};
using ParserPtr = std::unique_ptr<xmlParserCtxt, ParserDeleter>;

void Refuse(void* context) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* refusal = static_cast<ParseRefusal*>(parser->_private);
    if (refusal->refused) {
        return;
    }
    refusal->refused = true;
    refusal->line = xmlSAX2GetLineNumber(parser);
    refusal->column = xmlSAX2GetColumnNumber(parser);
    xmlStopParser(parser);
}

void RefuseEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    Refuse(context);
}

void RefuseUnparsedEntity(void* context, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
    Refuse(context);
}

} // namespace

xmlDocPtr ParseDocumentFile(const char* systemPath, ParseRefusal& refusal) {
    refusal = ParseRefusal{};
    const ParserPtr parser(xmlCreateURLParserCtxt(systemPath, kParseOptions));
    if (!parser) {
        return nullptr;
    }
    parser->_private = &refusal;
    parser->sax->entityDecl = RefuseEntity;
    parser->sax->unparsedEntityDecl = RefuseUnparsedEntity;
    xmlParseDocument(parser.get());
    xmlDocPtr doc = parser->myDoc;
    parser->myDoc = nullptr;
    if (refusal.refused || parser->wellFormed == 0) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

} // namespace MRBXmlLib
