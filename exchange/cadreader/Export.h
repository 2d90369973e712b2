// What libCadReader.so shows the host: the classes and functions marked
// with this, nothing else.
#pragma once

#define CADREADER_API __attribute__((visibility("default")))
