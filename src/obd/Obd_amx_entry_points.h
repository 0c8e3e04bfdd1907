/* The vendor OBD adapter library's entry points, as the binding calls them. Plain C, so a library
 * written in any language can honour it.
 *
 * Text results come in two calls: the first passes no buffer and a length of 0 and answers 0 with
 * the length set to the text's size (no terminating zero counted), a negative error code, or a
 * positive status; the second passes a buffer of exactly that size and answers with the length set
 * to the count of characters written.
 *
 * The library raises its events synchronously inside AMX530_Connect (the binding asks for
 * "NOTHREAD"), because the worker reads the adapter version and protocol right after Connect. */
#ifndef FULMORA_OBD_AMX_ENTRY_POINTS_H
#define FULMORA_OBD_AMX_ENTRY_POINTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque; 0 is no handle. */
typedef intptr_t tAmxHandle;

enum { kAmxEventAdapterVersion = 6, kAmxEventProtocol = 7 };

/* Only the texts of the event type at hand are set; any of them may be null. */
typedef struct sAmxEvent {
    int32_t type;
    const char* protocol;      /* type 7: the protocol's description */
    const char* version;       /* type 6: the adapter version, such as "532" */
    const char* versionNumber; /* type 6: the version number in decimal digits, such as "532017" */
} sAmxEvent;

/* reserved: ignored; userData: what was given to AMX530_Init. */
typedef void (*tAmxCallback)(int32_t reserved, const sAmxEvent* event, void* userData);

typedef tAmxHandle (*tAmxInit)(const char* dataFolder, tAmxCallback callback, const char* options,
                               void* userData, void* startEvent);
typedef int32_t (*tAmxFree)(tAmxHandle handle);
typedef int32_t (*tAmxConnect)(tAmxHandle handle, const char* port, const char* empty1,
                               const char* empty2, const char* logFolder, const char* empty3);
typedef int32_t (*tAmxDisconnect)(tAmxHandle handle);
typedef int32_t (*tAmxPowertrain)(tAmxHandle handle, int32_t pid, char* buffer, uint32_t* length);
typedef int32_t (*tAmxFrozeFrame)(tAmxHandle handle, char* buffer, uint32_t* length);
typedef int32_t (*tAmxDtc)(tAmxHandle handle, int32_t mode, char* buffer, uint32_t* length);
typedef int32_t (*tAmxReset)(tAmxHandle handle);

#ifdef __cplusplus
}
#endif

#endif
