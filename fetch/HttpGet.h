// The one HTTP GET sequence that pages and downloads share, with its status texts.
#pragma once

#include "platform/HttpClient.h"

// Bytes a GET reads at most: the size of the PageBuffer and of the download buffer.
constexpr unsigned int PageBufferSize = 262144;

// GETs url into buffer (PageBufferSize bytes), showing the URL and how the GET went in the
// status line; the buffer is cleared once the response has begun. *count receives the
// bytes read, 0 unless the outcome is HttpDelivered.
HttpOutcome RunGetSequence(const char* url, unsigned char* buffer, unsigned int* count);

// Reads the body at url into buffer (PageBufferSize bytes). 1 when the URL could be opened,
// whatever the read delivered; *count holds the bytes read, 0 on failure.
int HttpGet(const char* url, unsigned char* buffer, unsigned int* count);
