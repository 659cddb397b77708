// The node program's start-up, before its C++ runs: the real file system behaves as it does
// for the native program.

Module['preRun'] = [function () {
    // A pipe or a terminal has no position to write at: such a file is written where it
    // stands, as write(2) does, or node refuses with "Invalid seek".
    var open = FS.open;
    FS.open = function () {
        var stream = open.apply(this, arguments);
        if (stream.nfd !== undefined && !require('fs').fstatSync(stream.nfd).isFile()) {
            stream.seekable = false;
        }
        return stream;
    };
}];

// The C library's file-creation mask starts as 0777, which would leave every output file
// unreadable: it takes the process's own.
Module['onRuntimeInitialized'] = function () {
    _umask(process.umask());
};
