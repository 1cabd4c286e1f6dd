/* The distributed logger: an application's log messages and logging state
 * published as DDS topics.  Everything the library offers. */
#ifndef DISTLOG_H
#define DISTLOG_H

#include "distlog/distlog_entities.h"
#include "distlog/distlog_logger.h"
#include "distlog/distlog_options.h"
#include "distlog/distlog_queue.h"
#include "distlog/distlog_types.h"
#include "distlog/distlog_xml.h"

#endif
