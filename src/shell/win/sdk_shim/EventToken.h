// WebView2.h includes <EventToken.h>; MinGW ships the same declarations in lower case.
#pragma once
#include <eventtoken.h>
