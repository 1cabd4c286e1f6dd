// Heap blocks of the SQL filter's records, from the core heap.
#ifndef DDS_C_SQLFILTER_SQL_HEAP_H
#define DDS_C_SQLFILTER_SQL_HEAP_H

#include <cstddef>

#include "qolvcore/osapi.h"

// A zeroed record; null when memory is exhausted.
template <class T>
T *sqlNewRecord(const char *typeName) {
    return static_cast<T *>(ZUVOsapiHeap_allocateStructureFunc(sizeof(T), typeName));
}
template <class T>
void sqlDeleteRecord(T *record) {
    ZUVOsapiHeap_freeStructure(record);
}

// (Re)sizes *array to count elements, new ones zeroed; false (and *array
// unchanged) when memory is exhausted.  A count of 0 is one element.
template <class T>
bool sqlResizeArray(T **array, size_t count, const char *typeName) {
    void *block = *array;
    size_t bytes = (count == 0 ? 1 : count) * sizeof(T);
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, bytes, -1, 1, 0, "sqlResizeArray", ZUV_OSAPI_HEAP_KIND_ARRAY,
                                               typeName)) {
        return false;
    }
    *array = static_cast<T *>(block);
    return true;
}
template <class T>
void sqlDeleteArray(T *array) {
    ZUVOsapiHeap_freeArray(array);
}

#endif
