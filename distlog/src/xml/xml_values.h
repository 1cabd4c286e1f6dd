// Reading the texts of the logger's XML element.  Every refused text is
// reported through the application's parse-error function, with the
// reading operation's name and the current line, and fails the parse.
#ifndef DISTLOG_XML_XML_VALUES_H
#define DISTLOG_XML_XML_VALUES_H

#include "distlog/distlog_xml.h"

namespace zuv::dl::xml {

// Where a text is read: the object (its parse-error function) and the
// parse.
struct ParseSite {
    const ZUV_DL_XMLConfig *object;
    ZUVXMLContext *context;
};

// Reports message under operation at the current line and fails the parse.
void reportParseError(const ParseSite &site, const char *message, const char *operation);

// Each stores the value and returns true, or reports and returns false
// (the value then being the one the comment says).
bool readFilterLevel(const ParseSite &site, const char *text, DDS_Long *level);  // -1
bool readThreadMask(const ParseSite &site, const char *text, DDS_ThreadSettingsKindMask *mask);
bool readThreadPriority(const ParseSite &site, const char *text, DDS_Long *priority);  // the default
bool readStackSize(const ParseSite &site, const char *text, DDS_Long *size);           // unchanged
bool appendCpu(const ParseSite &site, const char *text, DDS_LongSeq *cpus);
bool readCpuRotation(const ParseSite &site, const char *text, DDS_ThreadSettingsCpuRotationKind *rotation);
bool readQueueSize(const ParseSite &site, const char *text, DDS_Long *size);  // -1

// The names of the levels that have one, and their texts.
struct LevelName {
    const char *name;
    DDS_Long level;
};
extern const LevelName kLevelNames[9];

}  // namespace zuv::dl::xml

#endif
