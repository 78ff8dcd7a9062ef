#pragma once

/** The product's version, one number for all four plug-ins: the editors show it, and the
    Receivers' usage ping sends it and compares the server's latest version with it. Each
    edition forms its own text from it ("version 3.1.0"; the second editions put "P-" before
    the number). Changing the version is this one line.

    A macro, so that every edition's text stays one string literal made at compile time. */
#define QUORRIN_PRODUCT_VERSION "3.1.0"
