/*
[VER]
7
[ORG]
Another Organisation
*/
