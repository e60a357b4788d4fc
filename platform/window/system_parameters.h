/* System parameters of the desktop: the system colours, the frame and caption
 * metrics, the system's version and the run-time loaded desktop-composition
 * library, shaped like the desktop calls. Every figure is settable so that
 * tests (and hosts that know their desktop) get fixed answers; the defaults
 * are those of a desktop at 96 dots per inch with the standard scheme. */
#ifndef MORLITH_WINDOW_SYSTEM_PARAMETERS_H
#define MORLITH_WINDOW_SYSTEM_PARAMETERS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* System colour indices; colours are 0x00BBGGRR. */
enum { SW_COLOR_BTNFACE = 15, SW_COLOR_BTNTEXT = 18, SW_COLOR_COUNT = 31 };
/* The colour of an index; 0 for an unknown index. */
uint32_t sw_get_sys_color(int32_t index);
/* Sets the colour of an index; 0 for an unknown index. */
int32_t sw_set_sys_color(int32_t index, uint32_t color);

/* System metric indices, with the values desktop systems give them. */
enum {
  SW_SM_CYCAPTION = 4,
  SW_SM_CYFIXEDFRAME = 8,
  SW_SM_CXSIZEFRAME = 32,
  SW_SM_CYSMCAPTION = 51,
  SW_SM_CXPADDEDBORDER = 92,
  SW_SM_COUNT = 100
};
/* The metric of an index; 0 for an unknown index. */
int32_t sw_get_system_metrics(int32_t index);
int32_t sw_set_system_metrics(int32_t index, int32_t value);

/* The system's version as the version call reports it. */
typedef struct SwVersionInfo {
  uint32_t size; /* sizeof(SwVersionInfo) */
  uint32_t major, minor, build, platform;
} SwVersionInfo;
/* Fills *v; 0 for a null v or a size other than the struct's. */
int32_t sw_get_version(SwVersionInfo* v);
void sw_set_version(uint32_t major, uint32_t minor);

/* Run-time libraries: only the desktop-composition library "dwmapi.dll" with
 * its function "DwmIsCompositionEnabled" is known. Names compare without
 * regard to case. A loaded library is released with sw_free_library. */
typedef struct SwLibrary SwLibrary;
typedef void (*SwProc)(void);
/* DwmIsCompositionEnabled: 0 (success) and *enabled, or a negative error. */
typedef int32_t (*SwDwmIsCompositionEnabled)(int32_t* enabled);
SwLibrary* sw_load_library(const char* name);
/* The function of that name, or null (cast it to its own type). */
SwProc sw_get_proc_address(SwLibrary* lib, const char* name);
/* 1 when the library was loaded and is now released. */
int32_t sw_free_library(SwLibrary* lib);
/* Number of libraries loaded and not yet released. */
int32_t sw_loaded_library_count(void);

/* The composition library's behaviour: whether it and its function are
 * there, the call's result (0 = success) and the state it reports. The
 * default reports composition on when the session runs on a compositing
 * (Wayland) display, off otherwise. */
typedef struct SwCompositionState {
  int32_t library_present;
  int32_t function_present;
  int32_t call_result;
  int32_t enabled;
} SwCompositionState;
/* Non-null sets fixed behaviour; null returns to the default. */
void sw_set_composition_state(const SwCompositionState* state);

/* Returns every figure above to its default. */
void sw_reset_system_parameters(void);

#ifdef __cplusplus
}
#endif

#endif
