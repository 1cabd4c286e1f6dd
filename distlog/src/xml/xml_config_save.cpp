// Writing the logger's XML element back: the options as the element's
// children, the filter level by name where it has one (the running
// logger's level when a logger runs), the thread settings only when they
// differ from the defaults.
#include <cstring>

#include "common/diagnostics.h"
#include "logger/dist_logger_impl.h"
#include "xml/xml_values.h"

namespace {

// Mask bits in the order they are written.
struct MaskItem {
    DDS_ThreadSettingsKindMask bit;
    const char *name;
};
// These spellings are among those readThreadMask accepts, so a saved mask can be read back. A bit
// without an entry, such as 0x4, is not written.
const MaskItem kMaskItems[] = {{0x1, "THREAD_SETTINGS_FLOATING_POINT"},
                               {0x2, "THREAD_SETTINGS_STDIO"},
                               {0x8, "THREAD_SETTINGS_REALTIME_PRIORITY"},
                               {0x10, "THREAD_SETTINGS_PRIORITY_ENFORCE"}};

const char *boolText(DDS_Boolean value) { return value ? "true" : "false"; }

// One line at the context's indentation.
template <typename... Args>
void line(ZUVXMLSaveContext *dst, const char *format, Args... args) {
    // Indentation is written at the start of each line, so a line built from several pieces, as in
    // saveMask, must not use this helper for each piece.
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, format, args...);
}

// Prefers the level in force over the configured one, so a level changed while the logger runs is
// what gets saved.
DDS_Long savedFilterLevel(const ZUV_DL_Options *options) {
    if (ZUV_DL_DistLogger_isDistLoggerRunning()) {
        // The instance is tested again because it is fetched separately from the running check;
        // when it is null the configured level is used.
        if (ZUV_DL_DistLogger *logger = ZUV_DL_DistLogger_getInstance()) {
            return logger->filterLevel.load(std::memory_order_acquire);
        }
    }
    return options->filter_level;
}

void saveFilterLevel(ZUVXMLSaveContext *dst, DDS_Long level) {
    for (const zuv::dl::xml::LevelName &name : zuv::dl::xml::kLevelNames) {
        // Only an exact match gets a name: 300 is written as ERROR, while 350 falls through and is
        // written as a number. The filter level reader takes both forms.
        if (name.level == level) {
            line(dst, "<filter_level>%s</filter_level>\n", name.name);
            return;
        }
    }
    line(dst, "<filter_level>%u</filter_level>\n", unsigned(level));
}

// Writes the names of the set bits on one line: 0x12 gives "THREAD_SETTINGS_STDIO |
// THREAD_SETTINGS_PRIORITY_ENFORCE". A zero mask gives an empty element, which reads back as zero.
void saveMask(ZUVXMLSaveContext *dst, DDS_ThreadSettingsKindMask mask) {
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "<mask>");
    // Empty until the first name is written, so no bar appears before it, whichever bit comes
    // first.
    const char *separator = "";
    for (const MaskItem &item : kMaskItems) {
        if ((mask & item.bit) == 0) continue;
        ZUVXMLSaveContext_freeform(dst, "%s%s", separator, item.name);
        separator = " | ";
    }
    ZUVXMLSaveContext_freeform(dst, "</mask>\n");
}

bool saveRotation(ZUVXMLSaveContext *dst, DDS_ThreadSettingsCpuRotationKind rotation) {
    switch (rotation) {
        case DDS_THREAD_SETTINGS_CPU_NO_ROTATION:
            line(dst, "<cpu_rotation>%s</cpu_rotation>\n", "THREAD_SETTINGS_CPU_NO_ROTATION");
            return true;
        case DDS_THREAD_SETTINGS_CPU_RR_ROTATION:
            line(dst, "<cpu_rotation>%s</cpu_rotation>\n", "THREAD_SETTINGS_CPU_RR_ROTATION");
            return true;
        default: break;
    }
    // A value with no name cannot be written in a form the reader would accept, so the save is
    // marked as failed.
    dst->error = 1;
    return false;
}

// False when the settings cannot be written (the context is failed).
bool saveThreadSettings(ZUVXMLSaveContext *dst, const DDS_ThreadSettings_t &t) {
    DDS_ThreadSettings_t defaults = DDS_ThreadSettings_t_INITIALIZER;
    // Equal settings count as success although nothing is written; leaving the element out means
    // the defaults when it is read again.
    if (DDS_ThreadSettings_is_equal(&t, &defaults)) return true;
    DDS_XMLHelper_save_tag("thread", DDS_XML_TAG_CONTAINER_OPEN, dst);
    saveMask(dst, t.mask);
    if (t.priority == DDS_THREAD_SETTINGS_PRIORITY_DEFAULT) {
        line(dst, "<priority>%s</priority>\n", "THREAD_PRIORITY_DEFAULT");
    } else {
        DDS_XMLHelper_save_long("priority", t.priority, nullptr, DDS_BOOLEAN_FALSE, dst);
    }
    // -1 stands for the default stack size. The reader refuses it as a number, so the element is
    // left out.
    if (t.stack_size != -1) DDS_XMLHelper_save_long("stack_size", t.stack_size, nullptr, DDS_BOOLEAN_FALSE, dst);
    if (DDS_LongSeq_get_length(&t.cpu_list) > 0) DDS_XMLHelper_save_long_seq("cpu_list", &t.cpu_list, nullptr, dst);
    if (!saveRotation(dst, t.cpu_rotation)) return false;
    DDS_XMLHelper_save_tag("thread", DDS_XML_TAG_CONTAINER_CLOSE, dst);
    return true;
}

}  // namespace

extern "C" {

void ZUV_DL_XMLConfig_save(DDS_XMLObject *object, ZUVXMLSaveContext *dst) {
    if (dst == nullptr) return;
    line(dst, "<%s>\n", ZUV_DL_XML_TAG);
    // The depth is raised only between the opening and closing tags, so the children are indented
    // one step further than the element.
    ++dst->depth;
    auto *self = reinterpret_cast<ZUV_DL_XMLConfig *>(object);
    const ZUV_DL_Options *o = ZUV_DL_XMLConfig_getDLOptions(self);
    // A null object ends up here too, since ZUV_DL_XMLConfig_getDLOptions reports it and returns
    // null.
    if (o == nullptr) {
        dst->error = 1;
        return;
    }
    saveFilterLevel(dst, savedFilterLevel(o));
    line(dst, "<enabled>%s</enabled>\n", boolText(o->enabled));
    line(dst, "<echo_to_stdout>%s</echo_to_stdout>\n", boolText(o->echo_to_stdout));
    line(dst, "<log_infrastructure_messages>%s</log_infrastructure_messages>\n",
         boolText(o->log_infrastructure_messages));
    // On failure the context's error is already set, so the rest of the element is not written.
    if (!saveThreadSettings(dst, o->thread_settings)) return;
    line(dst, "<queue_size>%d</queue_size>\n", int(o->queue_size));
    --dst->depth;
    line(dst, "</%s>\n", ZUV_DL_XML_TAG);
}

}  // extern "C"
