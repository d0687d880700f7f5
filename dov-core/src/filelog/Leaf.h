// One log record and the severity levels of the timber logging core.
#pragma once

#include <string>

namespace timber {

// The severity of a record. Every signature carries it as a plain int, so any
// value can reach the registry: values below Verbose are dropped there, values
// above Assert pass and are written with the letter "S" by sinks that write them.
enum Level : int {
    Verbose = 1,  // "V"
    Debug = 2,    // "D"
    Info = 3,     // "I"
    Warn = 4,     // "W"
    Error = 5,    // "E"
    Fatal = 6,    // "F"
    Assert = 7,   // "A"
};

// The letter of a level in a log line: "V" to "A" for 1 to 7, "S" for any other value.
const char* levelLetter(int level);

// One log record, stamped when it is built with the local time, the process
// and the calling thread. Every logging call builds one (std::make_shared);
// the registry and its trees share it for one dispatch. Only the registry
// changes it afterwards: it writes `tag` under its lock.
struct Leaf {
    Leaf(int level, std::string tag, std::string file, std::string function, std::string line);

    int level;
    std::string tag;
    std::string time;      // local time of creation: "2024-03-05 07:08:09.012"
    std::string file;      // base name of the source file; may be empty
    std::string function;  // "ns::Class::function"
    std::string line;      // decimal source line
    std::string pid;       // decimal process id
    std::string tid;       // decimal id of the thread that built the record
};

}  // namespace timber
