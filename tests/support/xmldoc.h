// XML read back by expat for the tests: a document's root, its elements in order with their
// attributes and text. A document expat refuses is not well-formed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    int depth = 0;  // 1 for the root's children
};

struct XmlDoc {
    bool wellFormed = false;
    std::string error;
    std::string root;
    std::vector<XmlElement> elements;  // below the root, in document order
    // The text of the first element called name below the root; "<none>" when there is none.
    std::string text(const std::string& name) const;
    // The first element with this name and these attributes; null when none.
    const XmlElement* find(const std::string& name, const std::map<std::string, std::string>& attrs = {}) const;
};

XmlDoc parseXml(const std::string& bytes);

}  // namespace testing_support
