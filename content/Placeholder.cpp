// Scene content registers its builders here as it grows.
