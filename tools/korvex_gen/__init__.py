"""The generator of the korvex wrappers: turns a module's API description
into the product's units (hosts, type units, enumerations, namespaces and
declarations, value types, generic collections) and the stand-ins'
binding-class stubs. Run as `python -m korvex_gen` with tools/ on the module
path (see cli.py for the options).
"""
