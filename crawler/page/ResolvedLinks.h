// SPDX-License-Identifier: GPL-3.0-or-later
// The links of a fetched page as a browser follows them: read in page order (PageLinks.h),
// resolved against the page's own URL, or against its first base href from there on.
#pragma once

#include "crawler/page/PageLinks.h"
#include "textutil/UrlParts.h"

struct ResolvedLink {
    LinkKind kind;                // Base: the base for the links after it is now url
    char url[TextBufferSize];     // resolved, in its normal form
    const char* title;            // its text (PageLink), "" when the page gives none; kept
                                  // by the reader until its next link
    std::uint64_t textDigest;     // PageLink's, when title is not empty
};

class ResolvedLinkReader {
public:
    // page[0, length), pageUrl (the page's final URL) and refreshHeader (its Refresh header,
    // "" for none) stay unchanged while it is read.
    ResolvedLinkReader(const char* pageUrl, const char* page, int length, PageCharset charset,
                       const char* refreshHeader = "");

    // The next link that resolves to an http or https URL; false when there are no more.
    bool Next(ResolvedLink* link);

private:
    const UrlParts page_;   // pageUrl's parts
    const PageCharset charset_;
    PageLinkReader reader_;
    PageLink found_;   // the link given last, before its resolution
    char base_[TextBufferSize];
    UrlParts baseParts_;
};

// The last segment of url's path, without the query, into name: "" when the path ends in
// "/". Gives name.
const char* FileNameOfUrl(const char* url, char* name);
