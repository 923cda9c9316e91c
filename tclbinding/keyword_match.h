// Keyword matching for dv::select -keyword: whether a text holds a word
// that begins with the keyword.
//
// The keyword matches at the start of the text or at the start of any word
// in it (a position that follows a character that is neither an ASCII
// letter nor a digit), as a prefix and ignoring ASCII letter case: "net"
// matches "Network tools" and "the .net way" but not "internet". An empty
// keyword matches every text.

#ifndef RIZERIZU_TCLBINDING_KEYWORD_MATCH_H
#define RIZERIZU_TCLBINDING_KEYWORD_MATCH_H

// text and keyword are byte ranges of the given lengths (no NUL needed).
bool DvMatchKeyword(const char* text, int textLength, const char* keyword,
                    int keywordLength);

#endif
