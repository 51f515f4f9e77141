/* Unlha32.dll has no TLS directory: Windows 95 refuses to load a DLL that has one, even an
   empty one. The runtime's DLL start-up calls this pointer when it is set; defining it here,
   empty, keeps the runtime's TLS support (its directory, template and callback) out of the
   link. Nothing in the library uses thread-local data. */
#include <stddef.h>

void (*const __dyn_tls_init_callback)(void *, unsigned long, void *) = NULL;
