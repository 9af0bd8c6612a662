#pragma once

#include <curl/curl.h>

#include <mutex>

// libcurl's process-wide start, once, before the first transfer of any kind.
inline void iniciarCurl()
{
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
