/* A host written in C that loads libCNmVorel.so with dlopen and calls its exports in the order a shell does.
 * Exits non-zero at the first mismatch, saying which. */

#include "cnmvorel.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* Resolves the library's exports by name, then goes through a load, the calls on the loaded
   screen, an unload and a second load. A mismatch is printed and counted here while the run goes
   on, so one run can report several; the count decides the exit code. Missing exports end the run
   before any of the resolved functions is called. */
static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "c_host: %s\n", what);
    ++failures;
  }
}

/* Both texts must end in zero and neither pointer may be null. A shorter first text stops the loop
   at its own zero, so nothing past its end is read. The cast through unsigned char keeps a byte
   above 0x7F from turning negative. */
static int sameText(const ZQuWChar* a, const char* ascii) {
  size_t i = 0;
  for (; ascii[i]; ++i) {
    if (a[i] != (ZQuWChar)(unsigned char)ascii[i]) return 0;
  }
  return a[i] == 0;
}

/* Returns null for a missing name after counting it, so main can list all the missing exports in
   one run. */
static void* need(void* library, const char* name) {
  void* address = dlsym(library, name);
  if (!address) {
    fprintf(stderr, "c_host: missing export %s\n", name);
    ++failures;
  }
  return address;
}

/* Function pointers from dlsym: copied, as ISO C has no cast between object and function pointers. */
#define RESOLVE(variable, name)                       \
  do {                                                \
    void* address_ = need(library, name);             \
    memcpy(&(variable), &address_, sizeof(variable)); \
  } while (0)

/* Gives the same address twice, as the result and through the argument. The text stays with the
   library and is not freed by the caller. */
typedef const ZQuWChar* (*ConstantGetter)(const ZQuWChar**);
/* Makes a string that the caller owns and must give back through ZQuFreeString. */
typedef ZQuString (*StringGetter)(void);

static void checkIdentity(void* library, const char* constantName, const char* stringName, const char* expected) {
  ConstantGetter constant;
  StringGetter fresh;
  void (*freeString)(ZQuString);
  const ZQuWChar* first = 0;
  const ZQuWChar* second = 0;
  ZQuString copy;
  RESOLVE(constant, constantName);
  RESOLVE(fresh, stringName);
  RESOLVE(freeString, "ZQuFreeString");
  /* need has already reported whichever one is missing. */
  if (!constant || !fresh || !freeString) return;
  check(constant(&first) == first && first != 0, "the W getter's result and out argument differ");
  /* A host may keep the pointer, so a second call has to give the same address with the text
     unchanged. */
  check(constant(&second) == first && second == first, "the W getter gave a different address the second time");
  check(sameText(first, expected), "the W getter's text is wrong");
  check(sameText(second, expected), "the W getter's text changed");
  copy = fresh();
  check(copy != 0 && ZQuStringLength(copy) == strlen(expected), "the automation string has the wrong length");
  check(copy != 0 && sameText(copy, expected), "the automation string's text is wrong");
  freeString(copy);
}

int main(int argc, char** argv) {
  void* library;
  ZQuWindowHandle (*loadW)(int32_t, const ZQuWChar*, const ZQuWChar*, const ZQuWChar*, const ZQuWChar*, const ZQuWChar*,
                           const ZQuWChar*, const ZQuWChar*, const ZQuWChar*);
  ZQuWindowHandle (*load)(int32_t, ZQuString, ZQuString, ZQuString, ZQuString, ZQuString, ZQuString, ZQuString,
                          ZQuString);
  void (*unload)(void);
  void (*resize)(int32_t, int32_t);
  int32_t (*resizeW)(const ZQuWChar*, const ZQuWChar*);
  void (*height)(int32_t);
  ZQuString (*alloc)(const ZQuWChar*, uint32_t);
  void (*freeString)(ZQuString);
  ZQuString protocol;
  ZQuWindowHandle window;

  if (argc != 2) {
    fprintf(stderr, "usage: c_host LIBRARY\n");
    return 2;
  }
  /* RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call.
     RTLD_LOCAL keeps the library's symbols out of the global scope. */
  library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "c_host: %s\n", dlerror());
    return 1;
  }
  RESOLVE(loadW, "ZQuLoadDllW");
  RESOLVE(load, "ZQuLoadDll");
  RESOLVE(unload, "ZQuUnLoadDll");
  RESOLVE(resize, "CambiarTamano");
  RESOLVE(resizeW, "CambiarTamanoW");
  RESOLVE(height, "CambiarAltura");
  RESOLVE(alloc, "ZQuAllocString");
  RESOLVE(freeString, "ZQuFreeString");
  /* Only its presence is checked; it is never called here. */
  need(library, "PFormCreate");
  if (failures) return 1;

  /* The server queries work also before loading. */
  checkIdentity(library, "getServerGuidNetW", "getServerGuidNet", "{76C45AD6-5F21-4783-8DF3-186A2EF137D3}");

  window = loadW(0, u"DCOM", u"c-host", u"127.0.0.1:8211", u"CNOMINA", u"not-a-real-password", u"1CSSSSSSSSS",
                 u"COD_EMPR = 1 \"AND COD_EMPL = 5\"", u"2.1;2024-05-01");
  check(window != 0, "ZQuLoadDllW gave no window");
  /* Refused because a screen is already loaded. Null texts alone are no reason: the load further
     down passes them and must succeed. */
  check(loadW(0, 0, 0, 0, 0, 0, 0, 0, 0) == 0, "a second load without unload was not refused");

  checkIdentity(library, "getServerGuidNetW", "getServerGuidNet", "{76C45AD6-5F21-4783-8DF3-186A2EF137D3}");
  checkIdentity(library, "getServerNameNetW", "getServerNameNet", "ZNmVorelBD.ZNmVorel");
  checkIdentity(library, "getServerPublicTW", "getServerPublicT", "5b19c7e4d2a86f01");

  /* This form returns nothing, so it can only be seen to come back; the W form takes the sizes as
     decimal text and returns a status. */
  resize(700, 1000);
  check(resizeW(u"700", u"1000") == ZQU_OK, "CambiarTamanoW refused decimal texts");
  height(500);
  unload();

  /* Loading again after an unload, now with automation strings. */
  protocol = alloc(u"DCOM", 4);
  check(protocol != 0 && ZQuStringLength(protocol) == 4, "ZQuAllocString made a wrong string");
  check(load(0, protocol, 0, 0, 0, 0, 0, 0, 0) != 0, "ZQuLoadDll after an unload gave no window");
  /* The caller still owns the string after the load and frees it itself. */
  freeString(protocol);
  unload();

  /* Comes after the last call, as the function pointers lead into the library and are invalid once
     it is unmapped. */
  dlclose(library);
  if (failures) return 1;
  printf("c_host: all exports behaved\n");
  return 0;
}
