// Reading the governance and permissions documents once their signature
// holds: no document type, no entity expansion and no network access.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plugins.h"

namespace qolvsecurity {

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Gives an empty Document for text that is not well formed or that declares a document type;
// rootSection turns that into a null section, which the callers report as malformed.
Document parse(const std::string &xml) {
    // NOCDATA merges CDATA sections into plain text nodes, and the two error options keep libxml2
    // from printing, so a failure shows only as a null document.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    xmlDoc *doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "document.xml", nullptr, options);
    // A document declaring a type may declare entities: none is accepted.
    if (doc != nullptr && doc->intSubset != nullptr) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    return Document(doc, xmlFreeDoc);
}

// The type is tested first because blanks and comments between elements are nodes too. libxml2
// keeps a namespace prefix apart from node->name, so the prefix plays no part in the match.
bool named(const xmlNode *node, const char *name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0;
}

// Looks at direct children only and keeps document order. A null parent gives an empty list, so
// lookups can be nested without testing each level. The pointers belong to the document and die
// with it.
std::vector<const xmlNode *> children(const xmlNode *parent, const char *name) {
    std::vector<const xmlNode *> found;
    if (parent == nullptr) return found;
    for (const xmlNode *n = parent->children; n != nullptr; n = n->next) {
        if (named(n, name)) found.push_back(n);
    }
    return found;
}

// Where an element is repeated, the first one counts and the others are ignored.
const xmlNode *child(const xmlNode *parent, const char *name) {
    const auto found = children(parent, name);
    return found.empty() ? nullptr : found.front();
}

std::string trimmedOfBlanks(std::string s) {
    const char *space = " \t\r\n";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return "";
    // For "  a b\n" the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters
    // remain: "a b".
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

std::string textOf(const xmlNode *node) {
    if (node == nullptr) return "";
    // libxml2 returns a new allocation, which has to be copied into the string and then released
    // with xmlFree.
    xmlChar *content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char *>(content) : "";
    xmlFree(content);
    return trimmedOfBlanks(text);
}

std::string childText(const xmlNode *parent, const char *name) { return textOf(child(parent, name)); }

// An element that is absent or holds other text, "True" included, reads as false.
bool flag(const xmlNode *parent, const char *name) {
    const std::string text = childText(parent, name);
    return text == "true" || text == "TRUE" || text == "1";
}

ProtectionKind kindOf(const xmlNode *parent, const char *name) {
    const std::string text = childText(parent, name);
    // rfind with position 0 tests only the start of the text, so "SIGN_WITH_ORIGIN_AUTHENTICATION"
    // is still sign; originAuthenticated reads the suffix separately.
    if (text.rfind("ENCRYPT", 0) == 0) return ProtectionKind::encrypt;
    if (text.rfind("SIGN", 0) == 0) return ProtectionKind::sign;
    return ProtectionKind::none;
}

// Whether a protection kind is one of the *_WITH_ORIGIN_AUTHENTICATION
// ones.
bool originAuthenticated(const xmlNode *parent, const char *name) {
    static const std::string kSuffix = "_WITH_ORIGIN_AUTHENTICATION";
    const std::string text = childText(parent, name);
    // The size test comes before the subtraction, which would wrap around for a shorter text.
    // "SIGN_WITH_ORIGIN_AUTHENTICATION" has 31 characters and the suffix 27, so the comparison
    // starts at 4.
    return kindOf(parent, name) != ProtectionKind::none && text.size() > kSuffix.size() &&
           text.compare(text.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

long number(const std::string &text, long otherwise) {
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a decimal number: "12" gives 12, while "12a" and an empty text give
    // the fallback.
    return end != text.c_str() && *end == '\0' ? value : otherwise;
}

// Single ids become ranges of one, so contains has one case to handle: id 5 is stored as (5, 5),
// and an id_range with only a min of 10 as (10, 2147483647). Without a domains element the set is
// empty and matches nothing.
DomainSet domainsOf(const xmlNode *domains) {
    DomainSet set;
    for (const xmlNode *id : children(domains, "id")) {
        const long value = number(textOf(id), -1);
        set.ranges.emplace_back(value, value);
    }
    for (const xmlNode *range : children(domains, "id_range")) {
        set.ranges.emplace_back(number(childText(range, "min"), 0), number(childText(range, "max"), 0x7fffffffL));
    }
    return set;
}

TopicRule topicRuleOf(const xmlNode *n) {
    TopicRule rule;
    // Stored as written; parseGovernance checks that the matcher can read it before the rule is
    // handed out.
    rule.expression = childText(n, "topic_expression");
    rule.discoveryProtected = flag(n, "enable_discovery_protection");
    rule.livelinessProtected = flag(n, "enable_liveliness_protection");
    rule.readControlled = flag(n, "enable_read_access_control");
    rule.writeControlled = flag(n, "enable_write_access_control");
    rule.metadata = kindOf(n, "metadata_protection_kind");
    rule.data = kindOf(n, "data_protection_kind");
    rule.metadataOriginAuthenticated = originAuthenticated(n, "metadata_protection_kind");
    return rule;
}

DomainRule domainRuleOf(const xmlNode *n) {
    DomainRule rule;
    rule.domains = domainsOf(child(n, "domains"));
    rule.allowUnauthenticated = flag(n, "allow_unauthenticated_participants");
    rule.joinControlled = flag(n, "enable_join_access_control");
    rule.discovery = kindOf(n, "discovery_protection_kind");
    rule.liveliness = kindOf(n, "liveliness_protection_kind");
    rule.rtps = kindOf(n, "rtps_protection_kind");
    rule.discoveryOriginAuthenticated = originAuthenticated(n, "discovery_protection_kind");
    rule.livelinessOriginAuthenticated = originAuthenticated(n, "liveliness_protection_kind");
    rule.rtpsOriginAuthenticated = originAuthenticated(n, "rtps_protection_kind");
    // Topic rules keep their document order, which a caller taking the first match would depend
    // on.
    for (const xmlNode *t : children(child(n, "topic_access_rules"), "topic_rule"))
        rule.topics.push_back(topicRuleOf(t));
    return rule;
}

std::vector<std::string> textsOf(const xmlNode *list, const char *name) {
    std::vector<std::string> texts;
    for (const xmlNode *n : children(list, name)) texts.push_back(textOf(n));
    return texts;
}

// Makes one Criteria for each publish or subscribe element. A missing topics or partitions list
// becomes an empty vector, not an error.
std::vector<Criteria> criteriaOf(const xmlNode *rule, const char *direction) {
    std::vector<Criteria> all;
    for (const xmlNode *n : children(rule, direction)) {
        all.push_back({textsOf(child(n, "topics"), "topic"), textsOf(child(n, "partitions"), "partition")});
    }
    return all;
}

// "YYYY-MM-DDTHH:MM:SS", read as UTC; -1 when malformed.
std::time_t timeOf(const std::string &text) {
    std::tm t{};
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                    &t.tm_sec) != 6) {
        return -1;
    }
    // std::tm counts years from 1900 and months from 0, so 2024-03-01 is stored as 124, 2 and 1.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would shift the validity by the host's time zone.
    return timegm(&t);
}

Grant grantOf(const xmlNode *n) {
    Grant grant;
    grant.subjectName = childText(n, "subject_name");
    // Without a validity element both lookups get a null parent and an empty text, so both times
    // become -1.
    const xmlNode *validity = child(n, "validity");
    grant.notBefore = timeOf(childText(validity, "not_before"));
    grant.notAfter = timeOf(childText(validity, "not_after"));
    // Walks the nodes directly because allow and deny rules must stay interleaved as written;
    // collecting them by name would lose their order relative to each other.
    for (const xmlNode *r = n->children; r != nullptr; r = r->next) {
        if (!named(r, "allow_rule") && !named(r, "deny_rule")) continue;
        grant.rules.push_back({named(r, "allow_rule"), domainsOf(child(r, "domains")), criteriaOf(r, "publish"),
                               criteriaOf(r, "subscribe")});
    }
    // Only the exact text "ALLOW" allows by default; a missing or different value denies.
    grant.defaultAllow = childText(n, "default") == "ALLOW";
    return grant;
}

// Accepts only a root element named dds. The node returned points into doc, so doc must outlive
// its use.
const xmlNode *rootSection(const Document &doc, const char *section) {
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    return root != nullptr && named(root, "dds") ? child(root, section) : nullptr;
}

// The first pattern the matcher cannot read, named for the refusal.
std::optional<std::string> unreadablePattern(const std::vector<std::string> &patterns, const char *element) {
    for (const std::string &pattern : patterns) {
        if (!globReadable(pattern)) return std::string(element) + " \"" + pattern + "\" is not a readable pattern";
    }
    return std::nullopt;
}

std::optional<std::string> unreadablePattern(const DomainRule &rule) {
    for (const TopicRule &topic : rule.topics) {
        // The single expression is wrapped in a list to share the check, and the message, used for
        // permissions.
        if (auto why = unreadablePattern({topic.expression}, "topic_expression")) return why;
    }
    return std::nullopt;
}

std::optional<std::string> unreadablePattern(const Grant &grant) {
    for (const PermissionRule &rule : grant.rules) {
        // Publish is searched before subscribe, and topics before partitions, so the same document
        // names the same pattern each time.
        for (const auto *direction : {&rule.publish, &rule.subscribe}) {
            for (const Criteria &c : *direction) {
                if (auto why = unreadablePattern(c.topics, "topic")) return why;
                if (auto why = unreadablePattern(c.partitions, "partition")) return why;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool DomainSet::contains(long id) const {
    for (const auto &[low, high] : ranges) {
        // Both ends are included: (10, 20) holds 10 and 20, and a range whose low end exceeds its
        // high end holds nothing.
        if (low <= id && id <= high) return true;
    }
    return false;
}

bool parseGovernance(const std::string &xml, long domainId, DomainRule *rule, std::string *error) {
    const Document doc = parse(xml);
    const xmlNode *rules = rootSection(doc, "domain_access_rules");
    if (rules == nullptr) return *error = "governance document malformed", false;
    for (const xmlNode *n : children(rules, "domain_rule")) {
        DomainRule candidate = domainRuleOf(n);
        // The first rule covering the domain decides. Rules for other domains are skipped before
        // their patterns are checked, so an unreadable pattern there does not refuse the document.
        if (!candidate.domains.contains(domainId)) continue;
        // Checked before *rule is assigned, so a refusal leaves the caller's rule as it was.
        if (auto why = unreadablePattern(candidate)) return *error = "governance document malformed: " + *why, false;
        *rule = std::move(candidate);
        return true;
    }
    return *error = "no governance rule for the domain", false;
}

// Takes the first grant whose subject name matches the certificate's. The validity times are only
// read into the grant; comparing them with the clock is left to the caller.
bool parseGrant(const std::string &xml, const X509_NAME *subject, Grant *grant, std::string *error) {
    const Document doc = parse(xml);
    const xmlNode *permissions = rootSection(doc, "permissions");
    if (permissions == nullptr) return *error = "permissions document malformed", false;
    for (const xmlNode *n : children(permissions, "grant")) {
        Grant candidate = grantOf(n);
        if (!sameDistinguishedName(candidate.subjectName, subject)) continue;
        if (auto why = unreadablePattern(candidate)) return *error = "permissions document malformed: " + *why, false;
        *grant = std::move(candidate);
        return true;
    }
    return *error = "no grant for the identity's subject", false;
}

}  // namespace qolvsecurity
