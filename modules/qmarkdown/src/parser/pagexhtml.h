#pragma once

#include <cstddef>
#include <string>

// The intermediate XHTML of one page's markdown, rendered in the page dialect
// with a fresh parser and renderer. Safe to call from several threads at once.
std::string renderPageXhtml(const char *utf8, size_t length);
