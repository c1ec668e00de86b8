/* The default file hooks of the Windows build's shapelib, which the bundle
 * carries without its safileio.c: what SHPOpen, SHPCreate, DBFOpen and
 * DBFCreate use when no hooks are given (the tests reading sets back). The
 * converter itself passes its own hooks.
 *
 * Every file is opened in binary, whatever mode shapelib asks for (it asks
 * for text to write the .cpg): Windows' text mode would turn LF into CR LF.
 * Offsets are 64-bit, past 4 GB. Numbers are read by mingw's strtod, as the
 * rest of the library prints them with mingw's printf. */
#include <shapefil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static SAFile DefaultOpen(const char* filename, const char* access, void* user) {
    (void)user;
    char mode[8];
    size_t length = strlen(access);
    if (length + 2 > sizeof mode)
        return NULL;
    memcpy(mode, access, length + 1);
    if (strchr(mode, 'b') == NULL) {
        mode[length] = 'b';
        mode[length + 1] = '\0';
    }
    return (SAFile)fopen(filename, mode);
}

static SAOffset DefaultRead(void* p, SAOffset size, SAOffset count, SAFile file) {
    return (SAOffset)fread(p, (size_t)size, (size_t)count, (FILE*)file);
}

static SAOffset DefaultWrite(const void* p, SAOffset size, SAOffset count, SAFile file) {
    return (SAOffset)fwrite(p, (size_t)size, (size_t)count, (FILE*)file);
}

static SAOffset DefaultSeek(SAFile file, SAOffset offset, int whence) {
    return (SAOffset)_fseeki64((FILE*)file, (long long)offset, whence);
}

static SAOffset DefaultTell(SAFile file) {
    return (SAOffset)_ftelli64((FILE*)file);
}

static int DefaultFlush(SAFile file) {
    return fflush((FILE*)file);
}

static int DefaultClose(SAFile file) {
    return fclose((FILE*)file);
}

static int DefaultRemove(const char* filename, void* user) {
    (void)user;
    return remove(filename);
}

static double DefaultAtof(const char* text) {
    return strtod(text, NULL);
}

static void DefaultError(const char* message) {
    fprintf(stderr, "%s\n", message);
}

void SASetupDefaultHooks(SAHooks* hooks) {
    hooks->FOpen = DefaultOpen;
    hooks->FRead = DefaultRead;
    hooks->FWrite = DefaultWrite;
    hooks->FSeek = DefaultSeek;
    hooks->FTell = DefaultTell;
    hooks->FFlush = DefaultFlush;
    hooks->FClose = DefaultClose;
    hooks->Remove = DefaultRemove;
    hooks->Error = DefaultError;
    hooks->Atof = DefaultAtof;
    hooks->pvUserData = NULL;
}
