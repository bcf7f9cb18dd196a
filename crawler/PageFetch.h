// Fetching the page of a search pass into PageBuffer.
#pragma once

#include "fetch/HttpGet.h"

// Text of the page last fetched; its last byte is always 0.
extern char PageBuffer[PageBufferSize];
// Bytes the last fetch delivered into PageBuffer; 0 before the first and after a failed one.
extern unsigned int PageLength;

void FetchPage(const char* url);
