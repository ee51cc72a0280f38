// Makes the tests' compiled header for one folder and set of Qt modules; the tests reuse it.
