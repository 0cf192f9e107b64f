<!-- Order lines: the module that catalog.xml maps its public identifier to. -->
<!ELEMENT line (product, qty)>
<!ATTLIST line number CDATA #REQUIRED>
<!ELEMENT product (#PCDATA)>
<!ELEMENT qty (#PCDATA)>
