// Something to load: a module must hold code.
extern "C" int ZylPackageFixtureAnswer() { return 42; }
