// The XML parser: reads a document with libxml2, checks it against a
// document type definition given as text, and walks it in document order
// calling the extension classes (see qolvcore/xml.h for the contract).
//
// Documents are outside input.  The reader never loads anything but the
// text it is given: entity declarations stop the read (an external entity
// could read a file, nested internal ones can expand without bound), the
// external subset is never fetched, entity resolution answers nothing and
// network access is off.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "osapi/text_file.h"
#include "qolvcore/osapi_file.h"
#include "qolvcore/reda_string.h"
#include "xml/libxml.h"
#include "xml/xml_private.h"

namespace {

// packLines shifts the start line up by 32 bits, which is undefined on a 32-bit uintptr_t, so a
// narrower platform has to fail at build time.
static_assert(sizeof(uintptr_t) >= 8, "start and end lines share one pointer-sized slot");

// The private state behind the opaque impl pointer of a ZUVXMLParser. Settings, registered classes
// and variables persist from one parse to the next; lastVersion is reset by each parse that gets
// as far as having libxml2 loaded.
struct ParserImpl {
    // Borrowed pointers: the parser does not delete a class on unregistering or in finalize, so a
    // registered class has to outlive its use here.
    std::vector<ZUVXMLExtensionClass *> classes;
    // Name and value pairs for $(NAME). Names are unique, because adding an existing name
    // overwrites its value.
    std::vector<std::pair<std::string, std::string>> variables;
    std::string lastVersion;
    bool hasLastVersion = false;
    bool validation = true;
    bool includeMark = false;
    bool mergeRoot = false;
    // The last document type definition parsed, kept for the next parse.
    std::string dtdText;
    // Owned here. It is replaced in dtdFor after a new definition has parsed, and freed in
    // ZUVXMLParser_finalize.
    xmlDtdPtr dtd = nullptr;
    // A document size of 0, or an attribute count of 0 or less, switches that check off.
    ZUVXMLParserLimits limits{ZUV_XML_DEFAULT_MAX_DOCUMENT_SIZE, ZUV_XML_DEFAULT_MAX_ATTRIBUTES_PER_ELEMENT};
};

// Gate for the public functions: it yields null for a null parser or one without the marker, so
// callers test one pointer instead of two conditions.
ParserImpl *implOf(ZUVXMLParser *self) {
    return self != nullptr && self->initialized == ZUV_XML_INITIALIZED_MARKER ? static_cast<ParserImpl *>(self->impl)
                                                                              : nullptr;
}

std::string trimmed(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && zuvxml::isBlank(s[b])) ++b;
    while (e > b && zuvxml::isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool isBlankText(const std::string &s) {
    for (char c : s) {
        if (!zuvxml::isBlank(c)) return false;
    }
    return true;
}

void logParseFailure(const char *method, int line, const std::string &text) {
    ZUVXMLLog_exception(method, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, line, text.c_str());
}

// ---- Diagnostics ----------------------------------------------------------

// Errors libxml2 reports while it reads or validates, with their lines.
struct Diagnostics {
    struct Entry {
        int line;
        std::string message;
    };
    std::vector<Entry> errors;

    void log(const char *method) const {
        for (const Entry &e : errors) logParseFailure(method, e.line, e.message);
    }
};

// The structured error handler that ErrorCapture installs. It stores reports instead of logging
// them, because whether they matter is known after the stage has succeeded or failed.
void collectError(void *userData, xmlErrorPtr error) {
    auto *diagnostics = static_cast<Diagnostics *>(userData);
    // Warnings, and the namespace checks that literal names do not need,
    // are not failures.
    if (diagnostics == nullptr || error == nullptr || error->level < XML_ERR_ERROR ||
        error->domain == XML_FROM_NAMESPACE) {
        return;
    }
    std::string message = error->message != nullptr ? error->message : "error";
    // libxml2 ends its messages with a newline, which would break up the log line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    diagnostics->errors.push_back({error->line, message});
}

void ignoreGenericError(void *, const char *, ...) {}

// Sends every libxml2 report of this thread to the diagnostics while it
// lives; libxml2 keeps these handlers per thread.
class ErrorCapture {
public:
    // The previous handlers are saved in the initializer list, before the body replaces them. The
    // diagnostics object must outlive this one, since libxml2 holds a raw pointer to it until the
    // destructor runs.
    explicit ErrorCapture(Diagnostics *diagnostics)
        : structured_(*zuvxml::libXml().structuredError()),
          structuredContext_(*zuvxml::libXml().structuredErrorContext()),
          generic_(*zuvxml::libXml().genericError()),
          genericContext_(*zuvxml::libXml().genericErrorContext()) {
        zuvxml::libXml().xmlSetStructuredErrorFunc(diagnostics, collectError);
        zuvxml::libXml().xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    }
    // Puts back exactly what was found, so a capture nested inside another one on the same thread
    // hands control back to the outer one.
    ~ErrorCapture() {
        zuvxml::libXml().xmlSetStructuredErrorFunc(structuredContext_, structured_);
        zuvxml::libXml().xmlSetGenericErrorFunc(genericContext_, generic_);
    }
    // A copy would restore the handlers a second time, at a moment when others may be installed.
    ErrorCapture(const ErrorCapture &) = delete;
    ErrorCapture &operator=(const ErrorCapture &) = delete;

private:
    xmlStructuredErrorFunc structured_;
    void *structuredContext_;
    xmlGenericErrorFunc generic_;
    void *genericContext_;
};

// ---- Limits -------------------------------------------------------------------

std::string sizeLimitText(size_t limit) {
    return "the document is larger than the limit of " + std::to_string(limit) + " bytes (document size)";
}

// Refuses a document whose size is beyond the limit; the log says so.
bool withinSizeLimit(const ParserImpl *impl, size_t size, const char *method) {
    const size_t limit = impl->limits.maxDocumentSize;
    // A size equal to the limit is still accepted.
    if (limit == 0 || size <= limit) return true;
    ZUVXMLLog_exception(method, ZUVXML_LOG_PARSER_PARSE_FAILURE_s, sizeLimitText(limit).c_str());
    return false;
}

// Counts the attributes of the start tags of a document without parsing
// it (the parser spends time quadratic in the attributes of a tag): in a
// tag, every "=" outside a quoted value starts an attribute.  Comments,
// character data, instructions and declarations hold no tags.
class AttributeScan {
public:
    AttributeScan(const std::string &text, int32_t limit) : text_(text), limit_(limit) {}

    // False when some element has more attributes than the limit; line
    // is then the line of its tag.
    bool run(int &line) {
        // One pass from "<" to "<". Each branch moves at past the construct it recognized, so a
        // "<" or "=" inside a comment or character data is not taken for a tag. The longer
        // prefixes must be tested before the plain "<!", which would match them too.
        size_t at = 0;
        while ((at = text_.find('<', at)) != std::string::npos) {
            const size_t tagStart = at;
            if (startsWith(at, "<!--")) {
                // An unterminated construct gives npos, and the next find from npos ends the loop
                // with success. Malformed text is left for libxml2 to report.
                at = skipPast(at + 4, "-->");
            } else if (startsWith(at, "<![CDATA[")) {
                at = skipPast(at + 9, "]]>");
            } else if (startsWith(at, "<?")) {
                at = skipPast(at + 2, "?>");
            } else if (startsWith(at, "<!")) {
                at = skipDeclaration(at + 2);
            } else if (startsWith(at, "</")) {
                at = skipPast(at + 2, ">");
            } else if (!countTag(at)) {
                // countTag leaves at unchanged when it fails, and tagStart keeps the position of
                // the "<" in any case. The line is computed just for this failure, because it
                // means counting newlines from the start of the text.
                line = lineOf(tagStart);
                return false;
            }
        }
        return true;
    }

private:
    bool startsWith(size_t at, const char *prefix) const { return text_.compare(at, std::strlen(prefix), prefix) == 0; }

    size_t skipPast(size_t at, const char *end) const {
        const size_t found = text_.find(end, at);
        return found == std::string::npos ? std::string::npos : found + std::strlen(end);
    }

    // A declaration with an internal subset of its own ("<!DOCTYPE x [
    // ... ]>"): quoted strings and comments inside it are skipped whole.
    size_t skipDeclaration(size_t at) const {
        // Tracks square brackets so that a ">" of an inner declaration does not end the outer one.
        // In "<!DOCTYPE x [<!ELEMENT a (b)>]>" the first ">" is met at depth 1 and passed over,
        // "]" brings the depth back to 0, and the second ">" ends the declaration.
        int depth = 0;
        while (at < text_.size()) {
            const char c = text_[at];
            if (c == '"' || c == '\'') {
                const size_t close = text_.find(c, at + 1);
                if (close == std::string::npos) return close;
                at = close + 1;
            } else if (startsWith(at, "<!--")) {
                at = skipPast(at + 4, "-->");
                if (at == std::string::npos) return at;
            } else if (c == '[') {
                ++depth, ++at;
            } else if (c == ']') {
                --depth, ++at;
            } else if (c == '>' && depth <= 0) {
                return at + 1;
            } else {
                ++at;
            }
        }
        return std::string::npos;
    }

    // Walks the start tag at at; false when it has too many attributes.
    bool countTag(size_t &at) const {
        // For <a b="x=1" c='2'> the count is 2, because the "=" within the first value is jumped
        // over with its quotes. With a limit of 1 the scan fails at the second "=", without
        // reading the rest of the tag.
        int32_t attributes = 0;
        size_t i = at + 1;
        while (i < text_.size() && text_[i] != '>') {
            const char c = text_[i];
            if (c == '"' || c == '\'') {
                const size_t close = text_.find(c, i + 1);
                // A quote that is not closed consumes the rest of the text, which ends both this
                // loop and the scan. A ">" inside a quoted value does not end the tag for the same
                // reason: the whole value is skipped.
                i = close == std::string::npos ? text_.size() : close + 1;
                continue;
            }
            if (c == '=' && ++attributes > limit_) return false;
            ++i;
        }
        at = i;
        return true;
    }

    int lineOf(size_t at) const {
        // Lines count from 1: in "a", newline, "<b>" the tag is at offset 2, one newline precedes
        // it, and the result is 2.
        return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }

    // A reference, not a copy: the text has to live as long as the scan.
    const std::string &text_;
    int32_t limit_;
};

bool withinAttributeLimit(const ParserImpl *impl, const std::string &text, const char *method) {
    const int32_t limit = impl->limits.maxAttributesPerElement;
    int line = 0;
    // The limit test comes first, so a limit that is switched off also saves the scan. A true
    // result from run leaves line unset, which is why line is used just on the failure path below.
    if (limit <= 0 || AttributeScan(text, limit).run(line)) return true;
    logParseFailure(
        method, line,
        "an element has more than the limit of " + std::to_string(limit) + " attributes (attributes per element)");
    return false;
}

// ---- Reading a document ---------------------------------------------------

// State of one read, reachable from the libxml2 parser context.
struct ReadState {
    std::string refusal;  // why the read was stopped, when it was
    int refusalLine = 0;
    bool sawRoot = false;
    bool hasVersion = false;
    std::string version;
};

ReadState *stateOf(void *ctx) { return static_cast<ReadState *>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

// Stops the read on behalf of a handler, which has no return value to fail with. readDocument
// later sees the non-empty refusal and discards the tree.
void refuse(void *ctx, const char *why) {
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ReadState *state = stateOf(ctx);
    // The first reason is kept if more declarations are reported after it. The line is taken
    // before the parser is stopped, while its input still stands at the declaration.
    if (state->refusal.empty()) {
        state->refusal = why;
        state->refusalLine = ctxt->input != nullptr ? ctxt->input->line : 0;
    }
    zuvxml::libXml().xmlStopParser(ctxt);
}

void refuseEntityDecl(void *ctx, const xmlChar *, int, const xmlChar *, const xmlChar *, xmlChar *) {
    refuse(ctx, "entity declarations are not allowed in configuration documents");
}

void refuseUnparsedEntityDecl(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *, const xmlChar *) {
    refuse(ctx, "entity declarations are not allowed in configuration documents");
}

// The external subset of a document is never fetched.
void ignoreExternalSubset(void *, const xmlChar *, const xmlChar *, const xmlChar *) {}

// Answering null tells libxml2 that there is no input for the entity, so nothing is opened.
xmlParserInputPtr resolveNothing(void *, const xmlChar *, const xmlChar *) { return nullptr; }

uintptr_t packLines(uintptr_t start, uintptr_t end) { return (start << 32) | (end & 0xffffffffu); }
int startLineOf(const xmlNode *n) { return static_cast<int>(reinterpret_cast<uintptr_t>(n->_private) >> 32); }
int endLineOf(const xmlNode *n) { return static_cast<int>(reinterpret_cast<uintptr_t>(n->_private) & 0xffffffffu); }

// Wraps the standard tree-building handler to note two things it does not keep for the walk: the
// version attribute of the root, and the line in full width.
void startElement(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri, int nbNamespaces,
                  const xmlChar **namespaces, int nbAttributes, int nbDefaulted, const xmlChar **attributes) {
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ReadState *state = stateOf(ctx);
    if (!state->sawRoot) {
        state->sawRoot = true;
        // Read here rather than from the tree, so the version is known even if the document later
        // turns out to be malformed. It is the root element's unprefixed "version" attribute, not
        // the one in the XML declaration.
        for (int i = 0; i < nbAttributes; ++i) {
            const xmlChar **a = attributes + 5 * i;  // name, prefix, URI, value, end
            if (a[1] == nullptr && zuvxml::libXml().xmlStrEqual(a[0], BAD_CAST "version")) {
                state->hasVersion = true;
                // The value is a range inside the parser's buffer without a terminating null, so
                // its length comes from the end pointer: a[4] - a[3].
                state->version.assign(reinterpret_cast<const char *>(a[3]), static_cast<size_t>(a[4] - a[3]));
            }
        }
    }
    // Must run before the line is stored: this call creates the element and makes it ctxt->node.
    // Before it, ctxt->node is still the parent.
    zuvxml::libXml().xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                                           nbDefaulted, attributes);
    if (ctxt->node != nullptr && ctxt->input != nullptr) {
        auto line = static_cast<uintptr_t>(ctxt->input->line);
        // The end line starts out equal to the start line and is overwritten by endElement.
        ctxt->node->_private = reinterpret_cast<void *>(packLines(line, line));
    }
}

void endElement(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri) {
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    // Must run before xmlSAX2EndElementNs, which pops the element and makes its parent the current
    // node. The line would otherwise land on the parent.
    if (ctxt->node != nullptr && ctxt->input != nullptr) {
        auto start = static_cast<uintptr_t>(startLineOf(ctxt->node));
        ctxt->node->_private = reinterpret_cast<void *>(packLines(start, static_cast<uintptr_t>(ctxt->input->line)));
    }
    zuvxml::libXml().xmlSAX2EndElementNs(ctx, localname, prefix, uri);
}

// Reads the text into a tree; null when it is not a well-formed document
// or was refused (reported in the diagnostics or the state).
xmlDocPtr readDocument(const std::string &text, const char *url, ReadState &state) {
    // libxml2 takes the length as an int, so a larger text cannot be passed on. This holds even
    // when the configured size limit is switched off.
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        state.refusal = "document too large";
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = zuvxml::libXml().xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size()));
    if (ctxt == nullptr) {
        state.refusal = "out of memory";
        return nullptr;
    }
    zuvxml::libXml().xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_BIG_LINES);
    // Set before parsing starts, since each replaced handler that can refuse or record something
    // looks up its state here.
    ctxt->_private = &state;
    xmlSAXHandler *sax = ctxt->sax;
    // The context has its own handler table, so these replacements affect this read alone.
    // Handlers not replaced keep building the tree as usual.
    sax->entityDecl = refuseEntityDecl;
    sax->unparsedEntityDecl = refuseUnparsedEntityDecl;
    sax->externalSubset = ignoreExternalSubset;
    sax->resolveEntity = resolveNothing;
    sax->startElementNs = startElement;
    sax->endElementNs = endElement;
    ctxt->loadsubset = 0;
    ctxt->validate = 0;
    // References stay in the tree as nodes of their own, which lets the walk find and refuse them
    // instead of reading substituted text.
    ctxt->replaceEntities = 0;
    if (url != nullptr && ctxt->input != nullptr && ctxt->input->filename == nullptr) {
        // The context frees the file name together with its input, so it needs a copy from
        // libxml2's own allocator and not the caller's pointer.
        ctxt->input->filename = reinterpret_cast<char *>(zuvxml::libXml().xmlStrdup(BAD_CAST url));
    }
    zuvxml::libXml().xmlParseDocument(ctxt);
    // Freeing the context does not free the tree. It is detached first, and from here on this
    // function either returns it or frees it.
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    // Evaluated before the context is freed, because wellFormed lives in it. The refusal is tested
    // separately, so a stopped read fails whatever wellFormed says.
    bool ok = ctxt->wellFormed != 0 && state.refusal.empty() && doc != nullptr;
    zuvxml::libXml().xmlFreeParserCtxt(ctxt);
    if (!ok) {
        zuvxml::libXml().xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

// ---- Document type definition ---------------------------------------------

thread_local bool t_dtdRefused = false;

// A definition may declare internal entities for its own use, never
// external ones.
void dtdEntityDecl(void *ctx, const xmlChar *name, int type, const xmlChar *publicId, const xmlChar *systemId,
                   xmlChar *content) {
    // Applies to parameter entities as well: <!ENTITY % x SYSTEM "f"> arrives with a system id and
    // is refused, while <!ENTITY % x "a|b"> has neither id and is passed on to the default
    // handler.
    if (publicId != nullptr || systemId != nullptr) {
        t_dtdRefused = true;
        zuvxml::libXml().xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
        return;
    }
    zuvxml::libXml().xmlSAX2EntityDecl(ctx, name, type, publicId, systemId, content);
}

void dtdUnparsedEntityDecl(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *, const xmlChar *) {
    t_dtdRefused = true;
    zuvxml::libXml().xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// The parsed definition for the text, kept by the parser; null when the
// text is not a valid definition (logged).
xmlDtdPtr dtdFor(ParserImpl *impl, const std::string &text, Diagnostics &diagnostics) {
    static const char *const METHOD = "ZUVXMLParser_parseDtd";
    // The whole text is the cache key, so repeated parses against one definition pay for a string
    // comparison instead of a DTD parse. The result stays owned by impl: callers must not free it
    // or keep it beyond the next call with another text.
    if (impl->dtd != nullptr && impl->dtdText == text) return impl->dtd;
    if (text.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // Fills the table with the default SAX2 handlers, so it has to come before the replacements
    // below or it would overwrite them.
    zuvxml::libXml().xmlSAXVersion(&sax, 2);
    sax.entityDecl = dtdEntityDecl;
    sax.unparsedEntityDecl = dtdUnparsedEntityDecl;
    sax.externalSubset = ignoreExternalSubset;
    sax.resolveEntity = resolveNothing;
    xmlParserInputBufferPtr input = zuvxml::libXml().xmlParserInputBufferCreateMem(
        text.data(), static_cast<int>(text.size()), XML_CHAR_ENCODING_NONE);
    if (input == nullptr) return nullptr;
    // xmlIOParseDTD creates its own parser context, so there is no _private slot to hold a
    // ReadState; the handlers report through this thread's flag instead. It is cleared for each
    // attempt so that an earlier refusal does not carry over.
    t_dtdRefused = false;
    // The call takes over the input buffer and frees it whatever the outcome, so no path below
    // releases it.
    xmlDtdPtr dtd = zuvxml::libXml().xmlIOParseDTD(&sax, input, XML_CHAR_ENCODING_NONE);
    // Tested before the null check, because a stopped parse may or may not leave a partial
    // definition behind, and the refusal deserves its own message.
    if (t_dtdRefused) {
        if (dtd != nullptr) zuvxml::libXml().xmlFreeDtd(dtd);
        ZUVXMLLog_exception(METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_s,
                            "document type definitions may not declare external entities");
        return nullptr;
    }
    if (dtd == nullptr) {
        diagnostics.log(METHOD);
        ZUVXMLLog_exception(METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_s, "invalid document type definition");
        return nullptr;
    }
    // The old definition is given up just now, after the new one has parsed, so a bad definition
    // text leaves the cached one in place.
    if (impl->dtd != nullptr) zuvxml::libXml().xmlFreeDtd(impl->dtd);
    impl->dtd = dtd;
    impl->dtdText = text;
    return dtd;
}

// ---- Walking the document ---------------------------------------------------

class Walker {
public:
    Walker(ZUVXMLParser *parser, ParserImpl *impl, ZUVXMLObject *parent, const char *entityName)
        : parser_(parser), impl_(impl), parent_(parent) {
        // Resets the context first, so the fields set below it are not wiped.
        ZUVXMLContext_initialize(&context_);
        context_.parser = parser;
        context_.currentEntityName = entityName;
    }

    // Calls the classes for the document; the root, or null after a
    // failure (everything this walk created is deleted again).
    ZUVXMLObject *run(xmlDocPtr doc) {
        zuvxml::ActiveContextGuard guard(&context_);
        bool ok = true;
        bool sawRoot = false;
        // Nodes beside the root are visited too, because a base format instruction may stand
        // before it. Comments and a DOCTYPE are passed over.
        for (xmlNodePtr n = doc->children; ok && n != nullptr; n = n->next) {
            if (n->type == XML_PI_NODE) {
                ok = instruction(n);
            } else if (n->type == XML_ELEMENT_NODE) {
                sawRoot = true;
                ok = rootElement(n);
            }
        }
        if (ok && !sawRoot) {
            logParseFailure(METHOD, 0, "the document has no root element");
            ok = false;
        }
        if (!ok) {
            undo();
            return nullptr;
        }
        // With a parent the result is the top of the existing tree, which need not be the parent
        // itself.
        return parent_ != nullptr ? ZUVXMLObject_getRoot(parent_) : root_;
    }

private:
    static constexpr const char *METHOD = "ZUVXMLParser_parse";

    // Storage and view of one element's attributes. The pointers refer into strings, so the array
    // given to a class is valid no longer than this object.
    struct Attributes {
        std::vector<std::string> strings;
        std::vector<const char *> pointers;
    };

    // Extension classes signal failure by setting error in the shared context. It is not reset
    // here, so it has to be checked after each call that may set it.
    bool failed() const { return context_.error != 0; }

    // A class of that tag, ignoring case.
    ZUVXMLExtensionClass *classOf(const std::string &tag) const {
        for (ZUVXMLExtensionClass *c : impl_->classes) {
            if (REDAString_iCompare(c->tagName, tag.c_str()) == 0) return c;
        }
        return nullptr;
    }

    // Restores the tag as written: prefix "a" and name "b" give "a:b". Classes are matched on this
    // text and not on the namespace URI.
    static std::string qualified(const xmlNs *ns, const xmlChar *name) {
        std::string out;
        if (ns != nullptr && ns->prefix != nullptr) {
            out = reinterpret_cast<const char *>(ns->prefix);
            out += ':';
        }
        out += reinterpret_cast<const char *>(name);
        return out;
    }

    // Replaces every "$(NAME)"; false (logged) for an undefined name.
    bool substitute(const std::string &in, std::string &out) {
        // With X set to 1, "a$(X)b" has open at 1 and close at 4: "a" is copied, "1" appended, and
        // the scan goes on at 5 with "b". Inserted values are not scanned again, so a value
        // containing "$(" stays literal and cannot cause a loop. A "$(" without a closing
        // parenthesis is copied as it is.
        out.clear();
        size_t i = 0;
        for (;;) {
            size_t open = in.find("$(", i);
            size_t close = open == std::string::npos ? open : in.find(')', open + 2);
            if (close == std::string::npos) break;
            std::string name = in.substr(open + 2, close - open - 2);
            // The parser's own variables take precedence over the process environment.
            const char *value = ZUVXMLParser_getUserEnvironmentVariable(parser_, name.c_str());
            if (value == nullptr) value = std::getenv(name.c_str());
            if (value == nullptr || name.empty()) {
                logParseFailure(METHOD, context_.currentLine, "configuration variable '" + name + "' is not defined");
                return false;
            }
            out.append(in, i, open - i);
            out += value;
            i = close + 1;
        }
        out.append(in, i, std::string::npos);
        return true;
    }

    bool attributesOf(xmlNodePtr n, Attributes &attrs) {
        // libxml2 keeps namespace declarations apart from the attributes, so they are added back
        // as "xmlns" or "xmlns:prefix" pairs. Their values are taken without replacing variables.
        for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next) {
            attrs.strings.push_back(ns->prefix != nullptr
                                        ? "xmlns:" + std::string(reinterpret_cast<const char *>(ns->prefix))
                                        : std::string("xmlns"));
            attrs.strings.emplace_back(ns->href != nullptr ? reinterpret_cast<const char *>(ns->href) : "");
        }
        for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
            // Must precede xmlNodeGetContent, which flattens the value into text and would hide
            // that a reference was there.
            for (xmlNodePtr c = a->children; c != nullptr; c = c->next) {
                if (c->type == XML_ENTITY_REF_NODE) return refuseEntityReference(c);
            }
            xmlChar *raw = zuvxml::libXml().xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            std::string value;
            bool ok = substitute(raw != nullptr ? reinterpret_cast<const char *>(raw) : "", value);
            (*zuvxml::libXml().freeFunction)(raw);
            if (!ok) return false;
            attrs.strings.push_back(qualified(a->ns, a->name));
            attrs.strings.push_back(std::move(value));
        }
        // Collected after the last push: growing the vector moves the strings, and a short string
        // keeps its characters inside itself, so earlier pointers would dangle. The attributes
        // a="1" b="2" become "a", "1", "b", "2", null.
        for (const std::string &s : attrs.strings) attrs.pointers.push_back(s.c_str());
        attrs.pointers.push_back(nullptr);
        return true;
    }

    // Such a node can get here although entity declarations are refused: in a document that names
    // an external subset, an undeclared reference need not make it ill-formed. It returns false so
    // callers can return the call directly.
    bool refuseEntityReference(xmlNodePtr n) {
        logParseFailure(METHOD, static_cast<int>(zuvxml::libXml().xmlGetLineNo(n)),
                        "entity references are not allowed in configuration documents");
        return false;
    }

    // The element's own character data, trimmed, variables replaced.
    bool textOf(xmlNodePtr n, std::string &text) {
        // Text of nested elements is left out, as it belongs to their own end tags: <a> x <b>y</b>
        // z </a> gives "x  z", with the blanks on both sides of <b> kept.
        std::string raw;
        for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
            if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr) {
                raw += reinterpret_cast<const char *>(c->content);
            }
        }
        // Trimming comes before replacement, so blanks at the ends of a variable's value survive.
        return substitute(trimmed(raw), text);
    }

    // Sets the base format in the context, which stays in force for the rest of the walk, beyond
    // the enclosing element, until another such instruction. Instructions with other targets are
    // ignored. The target is matched exactly, the word HEX or DEC in either case.
    bool instruction(xmlNodePtr n) {
        if (!zuvxml::libXml().xmlStrEqual(n->name, BAD_CAST "zuv-baseformat")) return true;
        std::string word = trimmed(n->content != nullptr ? reinterpret_cast<const char *>(n->content) : "");
        if (REDAString_iCompare(word.c_str(), "HEX") == 0) {
            context_.base_format = ZUV_XML_BASE_FORMAT_HEX;
        } else if (REDAString_iCompare(word.c_str(), "DEC") == 0) {
            context_.base_format = ZUV_XML_BASE_FORMAT_DEC;
        } else {
            logParseFailure(METHOD, static_cast<int>(zuvxml::libXml().xmlGetLineNo(n)),
                            "processing instruction <?zuv-baseformat?> takes HEX or DEC, not '" + word + "'");
            return false;
        }
        return true;
    }

    bool rootElement(xmlNodePtr n) {
        std::string tag = qualified(n->ns, n->name);
        context_.currentLine = startLineOf(n);
        ZUVXMLExtensionClass *cls = classOf(tag);
        // A fragment of an existing object repeats that object's tag.
        const bool fragment =
            cls != nullptr && cls->rootFragment != 0 && parent_ != nullptr && parent_->extensionClass == cls;
        // A tag is accepted as root when its class has flag2 set, or when it is a fragment as
        // computed above.
        if (cls == nullptr || (cls->flag2 == 0 && !fragment)) {
            logParseFailure(METHOD, context_.currentLine, "<" + tag + "> cannot be the root element of a document");
            return false;
        }
        if (impl_->mergeRoot && parent_ != nullptr) {
            // Read as if written inside the parent: no object of its own,
            // and its end belongs to no one.
            return content(n, parent_);
        }
        Attributes attrs;
        // Done even when the object is the given parent, where the attributes are then dropped: an
        // undefined variable in them still fails the parse.
        if (!attributesOf(n, attrs)) return false;
        ZUVXMLObject *object = nullptr;
        if (parent_ != nullptr && parent_->extensionClass == cls) {
            object = parent_;  // merged into the given tree
        } else {
            object = create(cls, parent_, attrs);
            if (object == nullptr) return false;
            if (parent_ == nullptr) root_ = object;
        }
        // The end tag call comes after the content, and is skipped once the content has failed.
        return content(n, object) && end(n, object, tag);
    }

    // Creates the object of a class element and links it; null on failure.
    ZUVXMLObject *create(ZUVXMLExtensionClass *cls, ZUVXMLObject *owner, Attributes &attrs) {
        // The owner is passed for information; the link in the tree is made by
        // ZUVXMLObject_addChild below.
        ZUVXMLObject *object = cls->newObject(cls, owner, attrs.pointers.data(), &context_);
        if (object == nullptr) return nullptr;
        if (owner != nullptr && !ZUVXMLObject_addChild(owner, object)) {
            logParseFailure(METHOD, context_.currentLine,
                            "the new <" + std::string(cls->tagName) + "> could not join the tree");
            // Not yet in the tree or in created_, so undo would not reach this object and it has
            // to be deleted here.
            cls->deleteObject(object);
            return nullptr;
        }
        object->included = impl_->includeMark ? 1 : 0;
        // A line number the class has already set is respected.
        if (object->lineNumber == 0) object->lineNumber = context_.currentLine;
        // Recorded before the error check on purpose: a class may return an object and still set
        // the context's error, and undo must then find the object.
        created_.push_back(object);
        if (owner == nullptr) root_ = object;
        return failed() ? nullptr : object;
    }

    // An existing child of owner that a reopening element continues.
    static ZUVXMLObject *reopened(ZUVXMLExtensionClass *cls, ZUVXMLObject *owner, const Attributes &attrs) {
        // Without the reopen flag or a "name" attribute a new object is made. For a match,
        // newObject is not called, so the other attributes of the reopening element have no
        // effect.
        if (cls->reopen == 0) return nullptr;
        const char *name = ZUVXMLHelper_getAttribute(const_cast<const char **>(attrs.pointers.data()), "name");
        if (name == nullptr) return nullptr;
        // Searches from the newest child backwards, so the latest of several objects with the same
        // name is continued. Names are compared exactly, unlike tags.
        for (ZUVXMLObject *c = owner->lastChild; c != nullptr; c = c->prevSibling) {
            if (c->extensionClass == cls && c->name != nullptr && std::strcmp(c->name, name) == 0) {
                return c;
            }
        }
        return nullptr;
    }

    // The children of n, whose nearest object is owner.
    bool content(xmlNodePtr n, ZUVXMLObject *owner) {
        // Directly below an object element, tags may name classes; children passes that on to each
        // child element.
        bool directly = true;
        return children(n, owner, directly);
    }

    // An element once walked is freed: the objects made from a document
    // take the place of its nodes instead of joining them.
    bool children(xmlNodePtr n, ZUVXMLObject *owner, bool directlyInOwner) {
        xmlNodePtr next = nullptr;
        for (xmlNodePtr c = n->children; c != nullptr; c = next) {
            // Fetched before the child is freed below, since its next pointer is gone afterwards.
            next = c->next;
            bool ok = true;
            if (c->type == XML_ELEMENT_NODE) {
                ok = element(c, owner, directlyInOwner);
                // Freed on failure as well, before ok is tested. Text nodes stay, because end
                // reads them after the children have been walked.
                zuvxml::libXml().xmlUnlinkNode(c);
                zuvxml::libXml().xmlFreeNode(c);
            } else if (c->type == XML_PI_NODE) {
                ok = instruction(c);
            } else if (c->type == XML_ENTITY_REF_NODE) {
                ok = refuseEntityReference(c);
            }
            if (!ok) return false;
        }
        return true;
    }

    bool element(xmlNodePtr n, ZUVXMLObject *owner, bool directlyInOwner) {
        std::string tag = qualified(n->ns, n->name);
        context_.currentLine = startLineOf(n);
        Attributes attrs;
        if (!attributesOf(n, attrs)) return false;
        // Classes are looked up just for elements directly inside an object. In
        // <obj><a><sub/></a></obj>, if "a" has no class, "sub" goes to obj as a plain tag even
        // when a class of that name is registered.
        ZUVXMLExtensionClass *cls = directlyInOwner ? classOf(tag) : nullptr;
        if (cls != nullptr) {
            ZUVXMLObject *object = reopened(cls, owner, attrs);
            if (object == nullptr && (object = create(cls, owner, attrs)) == nullptr) return false;
            // A reopened object goes through the same content and end tag calls as a new one, so
            // its class can see onEndTag several times for one object.
            return content(n, object) && end(n, object, tag);
        }
        ZUVXMLExtensionClass *ownerClass = owner->extensionClass;
        ownerClass->onStartTag(owner, tag.c_str(), attrs.pointers.data(), &context_);
        if (failed()) return false;
        // The owner stays the same at any depth of plain elements; passing false keeps everything
        // below from being matched to classes.
        return children(n, owner, false) && end(n, owner, tag);
    }

    // The end tag of n, handed to object.
    bool end(xmlNodePtr n, ZUVXMLObject *object, const std::string &tag) {
        std::string text;
        // Set before the text is read, so an undefined variable in it is reported at the end tag.
        context_.currentLine = endLineOf(n);
        if (!textOf(n, text)) return false;
        object->extensionClass->onEndTag(object, tag.c_str(), text.c_str(), &context_);
        return !failed();
    }

    // Deletes what this walk created: the new tree, or the new subtrees of
    // the given one.
    void undo() {
        // Without a parent everything hangs below root_, so one call releases it all.
        if (parent_ == nullptr) {
            ZUVXMLParser_freeDOM(root_);
            root_ = nullptr;
            return;
        }
        // Tells the top of a new subtree from its inner objects: an object whose parent is also in
        // the set is freed along with that parent. Because parents are created before their
        // children, walking backwards reads the parent pointer of a child while both still exist.
        std::unordered_set<ZUVXMLObject *> mine(created_.begin(), created_.end());
        // Later objects first: those inside a new subtree go with it.
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            if (mine.count((*it)->parent) == 0) ZUVXMLParser_freeDOM(*it);
        }
    }

    ZUVXMLParser *parser_;
    ParserImpl *impl_;
    ZUVXMLObject *parent_;
    ZUVXMLObject *root_ = nullptr;
    ZUVXMLContext context_;
    std::vector<ZUVXMLObject *> created_;
};

// ---- One parse ---------------------------------------------------------------

size_t totalLength(const char *const *chunks, int count) {
    // Null chunks count as empty, here and in concatenate, so the two agree on the length.
    size_t total = 0;
    for (int i = 0; chunks != nullptr && i < count; ++i) {
        if (chunks[i] != nullptr) total += std::strlen(chunks[i]);
    }
    return total;
}

std::string concatenate(const char *const *chunks, int count) {
    std::string out;
    out.reserve(totalLength(chunks, count));
    for (int i = 0; chunks != nullptr && i < count; ++i) {
        if (chunks[i] != nullptr) out += chunks[i];
    }
    return out;
}

// Common path of both entry points, in this order: limits, reading, definition, validation, walk.
// The classes are not called until the document has passed the earlier stages. Callers must have
// checked the parser with implOf, as impl is used here without a test.
ZUVXMLObject *parseDocument(ZUVXMLParser *self, const char *const *dtd, int dtdCount, const std::string &document,
                            const char *url, ZUVXMLObject *parent, const char *entityName) {
    static const char *const METHOD = "ZUVXMLParser_parse";
    ParserImpl *impl = implOf(self);
    // errorState follows the stages: not read until libxml2 is available, document while its
    // content may be at fault, and none after a complete walk.
    self->errorState = ZUV_XML_PARSER_ERROR_NOT_READ;
    if (zuvxml::openLibXml(METHOD) == nullptr) return nullptr;
    impl->hasLastVersion = false;
    impl->lastVersion.clear();
    self->errorState = ZUV_XML_PARSER_ERROR_DOCUMENT;

    // Size is checked first, so the attribute scan runs over text already known to be within the
    // size limit. Both come before libxml2 sees the text.
    if (!withinSizeLimit(impl, document.size(), METHOD) || !withinAttributeLimit(impl, document, METHOD)) {
        return nullptr;
    }
    Diagnostics diagnostics;
    // Declared after the diagnostics so that it is destroyed first, and kept for the whole
    // function so that validation and the walk are covered too.
    ErrorCapture capture(&diagnostics);
    ReadState state;
    xmlDocPtr doc = readDocument(document, url, state);
    // Copied before the result is examined, so the version stays available after a document that
    // failed to read.
    impl->hasLastVersion = state.hasVersion;
    impl->lastVersion = state.version;
    if (doc == nullptr) {
        diagnostics.log(METHOD);
        if (!state.refusal.empty()) logParseFailure(METHOD, state.refusalLine, state.refusal);
        return nullptr;
    }
    std::string dtdText = concatenate(dtd, dtdCount);
    // A missing or blank definition means there is nothing to check against, and validation is
    // skipped as if it were off.
    if (impl->validation && !isBlankText(dtdText)) {
        // Reports from a read that still succeeded must not be logged as faults of the definition.
        diagnostics.errors.clear();
        xmlDtdPtr parsed = dtdFor(impl, dtdText, diagnostics);
        if (parsed == nullptr) {
            // A bad definition is not the document's fault, so the state goes back to what it was
            // before the document was examined.
            self->errorState = ZUV_XML_PARSER_ERROR_NOT_READ;
            zuvxml::libXml().xmlFreeDoc(doc);
            return nullptr;
        }
        diagnostics.errors.clear();
        xmlValidCtxtPtr valid = zuvxml::libXml().xmlNewValidCtxt();
        // The context gets no handlers of its own, so messages arrive through the capture above.
        // Validation has to precede the walk, which frees elements as it goes, and therefore sees
        // $(NAME) as written.
        int ok = valid != nullptr ? zuvxml::libXml().xmlValidateDtd(valid, doc, parsed) : 0;
        if (valid != nullptr) zuvxml::libXml().xmlFreeValidCtxt(valid);
        if (!ok) {
            diagnostics.log(METHOD);
            if (valid == nullptr) logParseFailure(METHOD, 0, "out of memory");
            zuvxml::libXml().xmlFreeDoc(doc);
            return nullptr;
        }
    }
    Walker walker(self, impl, parent, entityName);
    ZUVXMLObject *root = walker.run(doc);
    // Needed after success and failure alike: the walk frees the elements below the root, while
    // the root and the document itself remain.
    zuvxml::libXml().xmlFreeDoc(doc);
    if (root != nullptr) self->errorState = ZUV_XML_PARSER_ERROR_NONE;
    return root;
}

}  // namespace

extern "C" {

// Calling it again on a live parser changes nothing and succeeds. The marker field is read before
// anything is written, so a fresh structure must not already contain the marker.
ZUVBoolean ZUVXMLParser_initialize(ZUVXMLParser *self) {
    if (self == nullptr) return ZUV_FALSE;
    if (self->initialized == ZUV_XML_INITIALIZED_MARKER) return ZUV_TRUE;
    auto *impl = new (std::nothrow) ParserImpl;
    if (impl == nullptr) return ZUV_FALSE;
    self->impl = impl;
    self->errorState = ZUV_XML_PARSER_ERROR_NONE;
    // Set last, after impl is in place, because implOf trusts impl as soon as it sees the marker.
    self->initialized = ZUV_XML_INITIALIZED_MARKER;
    return ZUV_TRUE;
}

void ZUVXMLParser_finalize(ZUVXMLParser *self) {
    ParserImpl *impl = implOf(self);
    if (impl == nullptr) return;
    // A non-null definition means a parse got past openLibXml, so using libxml2 here is fine; a
    // parser that never parsed does not touch it.
    if (impl->dtd != nullptr) zuvxml::libXml().xmlFreeDtd(impl->dtd);
    delete impl;
    self->impl = nullptr;
    // Clearing the marker makes a second call return early and allows the structure to be
    // initialized again.
    self->initialized = 0;
}

// Returns 1 on success and 0 otherwise. A tag that differs from a registered one just in case
// counts as a duplicate, which keeps the walker's lookup unambiguous.
int ZUVXMLParser_registerExtensionClass(ZUVXMLParser *self, ZUVXMLExtensionClass *extensionClass) {
    ParserImpl *impl = implOf(self);
    if (impl == nullptr || extensionClass == nullptr || extensionClass->initialized != ZUV_XML_INITIALIZED_MARKER ||
        ZUVXMLParser_findExtensionClass(self, extensionClass->tagName) != nullptr) {
        return 0;
    }
    try {
        // Exceptions must not leave an extern "C" function, so running out of memory becomes an
        // ordinary failure, as in the other functions here that allocate.
        impl->classes.push_back(extensionClass);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

// Hands the class back to the caller, who decides what becomes of it. Null means that no such tag
// was registered.
ZUVXMLExtensionClass *ZUVXMLParser_unregisterExtensionClass(ZUVXMLParser *self, const char *tagName) {
    ParserImpl *impl = implOf(self);
    if (impl == nullptr || tagName == nullptr) return nullptr;
    for (auto it = impl->classes.begin(); it != impl->classes.end(); ++it) {
        if (REDAString_iCompare((*it)->tagName, tagName) == 0) {
            ZUVXMLExtensionClass *found = *it;
            // Erasing invalidates the iterator, so the pointer is saved first and the loop is left
            // at once.
            impl->classes.erase(it);
            return found;
        }
    }
    return nullptr;
}

ZUVXMLExtensionClass *ZUVXMLParser_findExtensionClass(ZUVXMLParser *self, const char *tagName) {
    ParserImpl *impl = implOf(self);
    if (impl == nullptr || tagName == nullptr) return nullptr;
    for (ZUVXMLExtensionClass *c : impl->classes) {
        if (REDAString_iCompare(c->tagName, tagName) == 0) return c;
    }
    return nullptr;
}

ZUVXMLObject *ZUVXMLParser_parseFromFile(ZUVXMLParser *self, const char *const *dtd, int dtdCount, const char *path,
                                         ZUVXMLObject *parent, const char *currentEntityName) {
    static const char *const METHOD = "ZUVXMLParser_parseFromFile";
    // A null dtd is fine with a count of 0: it concatenates to an empty text and turns validation
    // off for this parse. Bad arguments return null without touching errorState.
    if (implOf(self) == nullptr || path == nullptr || (dtd == nullptr && dtdCount > 0)) {
        return nullptr;
    }
    std::string document;
    try {
        // The limit is given to the reader as well, and parseDocument checks the size once more.
        if (!zuv::osapi::readTextFile(path, &document, implOf(self)->limits.maxDocumentSize)) {
            self->errorState = ZUV_XML_PARSER_ERROR_NOT_READ;
            ZUVOsapiUtility_reportFileErrnoI(ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE, path);
            return nullptr;
        }
        // The path doubles as the document's file name within libxml2.
        return parseDocument(self, dtd, dtdCount, document, path, parent, currentEntityName);
    } catch (const std::bad_alloc &) {
        self->errorState = ZUV_XML_PARSER_ERROR_NOT_READ;
        ZUVXMLLog_exception(METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_s, "out of memory");
        return nullptr;
    }
}

ZUVXMLObject *ZUVXMLParser_parseFromString(ZUVXMLParser *self, const char *const *dtd, int dtdCount,
                                           const char *const *text, int textCount, ZUVXMLObject *parent,
                                           const char *currentEntityName) {
    static const char *const METHOD = "ZUVXMLParser_parseFromString";
    // Unlike the definition, the text is required: no chunks at all is an argument error and not
    // an empty document.
    if (implOf(self) == nullptr || text == nullptr || textCount <= 0 || (dtd == nullptr && dtdCount > 0)) {
        return nullptr;
    }
    // A text beyond the size limit is refused before it is copied.
    if (!withinSizeLimit(implOf(self), totalLength(text, textCount), METHOD)) {
        self->errorState = ZUV_XML_PARSER_ERROR_DOCUMENT;
        return nullptr;
    }
    try {
        return parseDocument(self, dtd, dtdCount, concatenate(text, textCount), nullptr, parent, currentEntityName);
    } catch (const std::bad_alloc &) {
        self->errorState = ZUV_XML_PARSER_ERROR_NOT_READ;
        ZUVXMLLog_exception(METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_s, "out of memory");
        return nullptr;
    }
}

// The pointer refers to the parser's own string and is good until the next parse or finalize. Null
// means that the root had no version attribute or nothing has been read yet.
const char *ZUVXMLParser_getLastXmlVersion(ZUVXMLParser *self) {
    ParserImpl *impl = implOf(self);
    return impl != nullptr && impl->hasLastVersion ? impl->lastVersion.c_str() : nullptr;
}

// Adds or overwrites. Overwriting can invalidate a pointer that
// ZUVXMLParser_getUserEnvironmentVariable returned earlier, and so can adding, since the vector
// may move its strings.
int ZUVXMLParser_addUserEnvironmentVariable(ZUVXMLParser *self, const char *name, const char *value) {
    ParserImpl *impl = implOf(self);
    if (impl == nullptr || name == nullptr || value == nullptr) return 0;
    try {
        for (auto &v : impl->variables) {
            if (v.first == name) {
                v.second = value;
                return 1;
            }
        }
        impl->variables.emplace_back(name, value);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

// Looks in the parser's own list alone; the fallback to the process environment is in the walker's
// substitute. Names are case sensitive.
const char *ZUVXMLParser_getUserEnvironmentVariable(ZUVXMLParser *self, const char *name) {
    ParserImpl *impl = implOf(self);
    if (impl == nullptr || name == nullptr) return nullptr;
    for (const auto &v : impl->variables) {
        if (v.first == name) return v.second.c_str();
    }
    return nullptr;
}

// Copies the structure, so the caller's may go away. The new values apply from the next parse.
void ZUVXMLParser_setLimits(ZUVXMLParser *self, const ZUVXMLParserLimits *limits) {
    ParserImpl *impl = implOf(self);
    if (impl != nullptr && limits != nullptr) impl->limits = *limits;
}

void ZUVXMLParser_getLimits(ZUVXMLParser *self, ZUVXMLParserLimits *limits) {
    ParserImpl *impl = implOf(self);
    // The output is written even when self is not an initialized parser, so the caller does not
    // read leftover data.
    if (limits == nullptr) return;
    *limits = impl != nullptr ? impl->limits : ZUVXMLParserLimits{};
}

void ZUVXMLParser_setValidation(ZUVXMLParser *self, ZUVBoolean enabled) {
    if (ParserImpl *impl = implOf(self)) impl->validation = enabled != 0;
}

// An uninitialized parser answers false, the same as one with validation switched off.
ZUVBoolean ZUVXMLParser_getValidation(ZUVXMLParser *self) {
    ParserImpl *impl = implOf(self);
    return impl != nullptr && impl->validation ? ZUV_TRUE : ZUV_FALSE;
}

// Applies to objects created from now on, as the walker copies the flag in create; reopened or
// merged objects keep the mark they have.
void ZUVXMLParser_setIncludeMark(ZUVXMLParser *self, ZUVBoolean on) {
    if (ParserImpl *impl = implOf(self)) impl->includeMark = on != 0;
}

// Takes effect just in parses that are given a parent; without one the root is handled in the
// usual way.
void ZUVXMLParser_setMergeRoot(ZUVXMLParser *self, ZUVBoolean on) {
    if (ParserImpl *impl = implOf(self)) impl->mergeRoot = on != 0;
}

}  // extern "C"
