// Makes the tests' compiled header for one set of Qt modules; the tests reuse it.
