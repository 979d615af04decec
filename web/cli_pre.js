// The Node.js harness sees the real terminal and environment as the native
// program does: colours only when standard output is a terminal, NO_COLOR
// honoured.
Module['onRuntimeInitialized'] = function () {
  var tty = require('tty');
  for (var fd = 0; fd < 3; ++fd) FS.streams[fd].tty = tty.isatty(fd);
  Object.assign(ENV, process.env);
};
