// The WebView2 SDK's declarations, as the backend includes them.
#pragma once

#include <windows.h>
// After windows.h, which it assumes.
#include <WebView2.h>
