#pragma once

// Makes the record stream's reads fail on demand, against the real daemon: the test
// program defines the library's read call itself, so the component's calls land here
// first and go on to the library unless a failure is armed.

namespace VocaptTests {

class StreamReadFault {
public:
    // Every read fails from now until the object is destroyed.
    StreamReadFault();
    ~StreamReadFault();

    StreamReadFault(const StreamReadFault&) = delete;
    StreamReadFault& operator=(const StreamReadFault&) = delete;

    // How many reads failed so far.
    static int FailedReads();
};

} // namespace VocaptTests
