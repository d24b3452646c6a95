/*
 * Expat drives three callbacks that share one Parse through the user data pointer, filling a flat
 * list of elements in document order. A stack of open elements decides where text goes, and the
 * lookups then scan the list from the front.
 */
#include "tests/support/xmldoc.h"

#include <expat.h>

namespace testing_support {
namespace {

struct Parse {
    XmlDoc doc;
    // Indexes stay good when doc.elements grows and moves its contents; pointers would not.
    std::vector<size_t> open;  // indexes into doc.elements; the root is not kept there
    int depth = 0;
};

void onStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    Parse& p = *static_cast<Parse*>(data);
    if (p.depth++ == 0) {
        p.doc.root = name;
        return;
    }
    XmlElement e;
    e.name = name;
    // depth already counts this element: for a child of the root it is now 2, so 1 is stored.
    e.depth = p.depth - 1;
    for (int i = 0; attrs[i] != nullptr; i += 2) e.attributes[attrs[i]] = attrs[i + 1];
    p.doc.elements.push_back(e);
    p.open.push_back(p.doc.elements.size() - 1);
}

void onEnd(void* data, const XML_Char*) {
    Parse& p = *static_cast<Parse*>(data);
    // Closing the root brings depth to 0, with nothing of its own to pop.
    if (--p.depth > 0 && !p.open.empty()) p.open.pop_back();
}

void onText(void* data, const XML_Char* s, int len) {
    Parse& p = *static_cast<Parse*>(data);
    // Expat may deliver one text in several pieces, hence the append; text directly in the root is
    // dropped.
    if (!p.open.empty()) p.doc.elements[p.open.back()].text.append(s, static_cast<size_t>(len));
}

}  // namespace

std::string XmlDoc::text(const std::string& name) const {
    for (const XmlElement& e : elements)
        if (e.name == name) return e.text;
    return "<none>";
}

const XmlElement* XmlDoc::find(const std::string& name, const std::map<std::string, std::string>& attrs) const {
    for (const XmlElement& e : elements) {
        if (e.name != name) continue;
        bool all = true;
        // Attributes not asked for are ignored, so empty attrs match on name alone.
        for (const auto& [k, v] : attrs) {
            auto it = e.attributes.find(k);
            all = all && it != e.attributes.end() && it->second == v;
        }
        if (all) return &e;
    }
    return nullptr;
}

XmlDoc parseXml(const std::string& bytes) {
    Parse p;
    XML_Parser x = XML_ParserCreate("UTF-8");
    XML_SetUserData(x, &p);
    XML_SetElementHandler(x, onStart, onEnd);
    XML_SetCharacterDataHandler(x, onText);
    const bool ok = XML_Parse(x, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    // After an error, the elements read before it stay in doc.
    if (!ok) p.doc.error = XML_ErrorString(XML_GetErrorCode(x));
    XML_ParserFree(x);
    p.doc.wellFormed = ok;
    return p.doc;
}

}  // namespace testing_support
