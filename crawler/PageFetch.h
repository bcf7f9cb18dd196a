// Fetching a page into PageBuffer, and the one HTTP GET sequence that pages and
// downloads share.
#pragma once

constexpr unsigned int PageBufferSize = 262144;

// Text of the page last fetched; its last byte is always 0.
extern char PageBuffer[PageBufferSize];
// Bytes the last fetch delivered into PageBuffer; 0 before the first and after a failed one.
extern unsigned int PageLength;

void FetchPage(const char* url);

// Reads the body at url into buffer (PageBufferSize bytes). 1 when the URL could be opened,
// whatever the read delivered; *count holds the bytes read, 0 on failure.
int HttpGet(const char* url, unsigned char* buffer, unsigned int* count);
