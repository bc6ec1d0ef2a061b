#!/bin/sh
echo "Hello from Tiny App"
